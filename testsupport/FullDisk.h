#pragma once
// A disk that fills up, for tests of what a full disk leaves behind. While alive it is SQLite's
// default file layer (connections opened meanwhile use it): each file write passes to the real
// one until the room given to fullAfter() is used up; from then on a write that grows a file
// fails with SQLITE_FULL, as on a full disk, until a rollback journal is deleted, which frees its
// space again as a real rollback would.
//
//   test::FullDisk disk;          // before the connection is opened
//   test::FixtureDb fx;
//   disk.fullAfter(4096);         // the next 4 KiB still fit
namespace tolva::test {

class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Writes that grow a file fail once files have grown by this many more bytes.
    void fullAfter(long long bytes);
    // How many writes were refused so far.
    int refusedWrites() const;
};

} // namespace tolva::test
