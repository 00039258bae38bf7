#pragma once
#include "common/InstanceLock.h"

namespace tolva {

// CheckPrevInstance: true after the warning box (titled title) when another copy of the program
// runs; takes the lock otherwise.
bool checkPrevInstance(InstanceLock &lock, const QString &title);

} // namespace tolva
