#pragma once

namespace tolva {

// Process-wide settings of the main program, made first thing in main():
// - glibc's fast bins off. Hit lists and result sets are made of a million small texts that are
//   freed together when a list is read again; the fast bins keep such frees apart and merge them
//   later in one long pass, which made refilling a 50,000-row list half again as slow.
// - TZ pinned to the system zone file when unset. Without TZ glibc looks at /etc/localtime again
//   on every local-time conversion, two file-system look-ups per timestamp, which was a third of
//   a 10,000-row import. The zone is then read once per run.
// - keepNewFilesPrivate() below.
void applyProcessSettings();

// Both programs, first thing: umask 077, so that every file and folder the process makes is the
// user's alone whatever umask it was started with, also those Qt makes itself (the settings'
// lock file). The places that make the program's own files set their modes as well.
void keepNewFilesPrivate();

// Settings that need the application object, made right after it is created:
// - Qt's pixmap cache off. The style caches what it draws under keys that hold the palette of
//   the window, so every window opened makes new keys, and Qt 6.4 keeps the key of each pixmap
//   its cache drops: a long session grew by about 5 KiB per window opened and closed, without
//   bound, whatever the cache's limit. Drawing without the cache was no slower here.
void applyApplicationSettings();

// Gives the free pages of the heap back to the system (glibc's malloc_trim). Called where much
// memory was freed at once (a large list replaced, a report window closed): glibc keeps what a
// window's many small blocks leave free, and a long session would hold its largest moment.
void returnFreeMemory();

} // namespace tolva
