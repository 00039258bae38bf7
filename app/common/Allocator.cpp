/*
 * Applies the process-wide malloc setting declared in Allocator.h through glibc's mallopt.
 */
#include "common/Allocator.h"

#include <malloc.h>

namespace tolva {

void tuneAllocator()
{
    mallopt(M_MXFAST, 0);
}

} // namespace tolva
