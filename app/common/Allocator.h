#pragma once

namespace tolva {

// Process-wide allocator settings of the main program. Hit lists and result sets are made of
// a million small texts that are freed together when a list is read again; glibc's fast bins
// keep such frees apart and merge them later in one long pass, which made refilling a 50,000-row
// list half again as slow. Without fast bins each free merges at once.
void tuneAllocator();

} // namespace tolva
