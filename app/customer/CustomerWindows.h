#pragma once

namespace tolva::customer {

// Adds this library's windows to WindowRegistry (ui/WindowRegistry.h); the shell calls it at
// start, a test calls it before opening one of them.
void registerWindows();

} // namespace tolva::customer
