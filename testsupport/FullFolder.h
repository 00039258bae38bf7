#pragma once
#include <QString>

// A folder on a disk that fills up, for what the program's own file writes (QFile, QSaveFile,
// QPdfWriter, a printer's PDF file) leave behind on a full disk. While alive, a write() of this
// process into a regular file under the folder that makes the file longer fails with ENOSPC once
// `room` bytes were added (a write that fits in part is cut short first), as on a full disk.
// SQLite's files go through test::FullDisk instead.
//
//   test::FullFolder full(dir.path());   // no room at all
namespace tolva::test {

class FullFolder
{
public:
    explicit FullFolder(const QString &folder, long long room = 0);
    ~FullFolder();
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    // How many writes were refused or cut short so far.
    int refusedWrites() const;
};

} // namespace tolva::test
