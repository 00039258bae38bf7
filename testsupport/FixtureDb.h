#pragma once
#include <QString>
#include <QTemporaryDir>

// A database file for one test, made from the shipped schema and brought to version 1 to 5
// by the real version steps, in a temporary folder of its own. The constructor points
// globals().dbPath at it and opens DBConn; the destructor closes DBConn.
//
//   tolva::test::FixtureDb fx;        // version 5, the state after the first login
//   tolva::test::FixtureDb old(1);    // the shipped state
//
// The administrator (ChagCD 1) logs in with kAdminPassword.
namespace tolva::test {

class FixtureDb
{
public:
    static constexpr const char *kAdminPassword = "ADMIN";

    explicit FixtureDb(int version = 5);
    ~FixtureDb();
    FixtureDb(const FixtureDb &) = delete;
    FixtureDb &operator=(const FixtureDb &) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Writes a file at path at the given version; leaves DBConn and globals().dbPath as
    // they were. Throws std::runtime_error on failure.
    static void makeFile(const QString &path, int version);

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace tolva::test
