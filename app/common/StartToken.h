#pragma once

// The start token: the launcher passes it as the only argument and the main program opens
// its login window only when the first word of its command line equals it (letter case
// significant). Both programs include this one definition.
namespace tolva {

inline constexpr const char kStartToken[] = "TOLVACUST_27418305";
static_assert(sizeof(kStartToken) - 1 == 18, "the start token has 18 characters");

} // namespace tolva
