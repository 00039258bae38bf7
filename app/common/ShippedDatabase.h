#pragma once
#include <QString>

// The database file that ships with the program and its set-up into the data folder.
namespace tolva {

class ShippedDatabase
{
public:
    // Builds a new file at path at version 1 with the initial rows; the administrator's
    // password is the Argon2id hash of adminPassword, or of a random value when it is empty.
    // An existing file at path is replaced only once the new one is complete.
    // Throws std::runtime_error (DbError) on failure.
    static void build(const QString &path, const QString &adminPassword = {});

    enum class InstallResult { Installed, AlreadyPresent };

    // Copies shippedFile into dataFolder as CORA-CustData.mdb when no such file is there,
    // with a newly generated administrator password for this installation (its hash in
    // row 1, the clear initial password in the setting SETUP/ADMIN_INITIAL_PASSWORD and in
    // the owner-only file beside the database, initialPasswordFile(), which tells the
    // program's next start whoever ran the set-up).
    // An existing database file is never touched. Throws std::runtime_error on failure;
    // the data folder is then left as it was.
    static InstallResult install(
        const QString &shippedFile, const QString &dataFolder, QString *initialPassword = nullptr);

    // Sets the administrator's (ChagCD 1) password hash in the file at path.
    static void setAdminPassword(const QString &path, const QString &plain);

    // The new installation's initial administrator password: 8 upper-case letters and digits.
    static QString generateInitialPassword();

    // Where the build puts the shipped file relative to the program: <bin>/../data.
    static QString defaultShippedFile();

    static constexpr const char *kInitialPasswordKey = "ADMIN_INITIAL_PASSWORD";

    // The file beside the database at dbPath that holds the initial password of a database
    // nobody has logged in to yet.
    static QString initialPasswordFile(const QString &dbPath);
    // What that file holds (empty without one); unchecked: takeOverInitialPassword() checks it
    // at the start and removes one that does not open the database.
    static QString initialPasswordInFile(const QString &dbPath);
    // The initial password of a new database at dbPath, when the file beside it holds one that
    // opens its administrator: stored as SETUP/ADMIN_INITIAL_PASSWORD and returned. A file whose
    // password does not (the database was replaced or its password changed) is removed. When
    // the settings file cannot take it, `why` says why; the password is still returned, as the
    // file beside the database keeps it until the first login.
    static QString takeOverInitialPassword(const QString &dbPath, QString *why = nullptr);
    // The first login to the database at dbPath: the file beside it has done its work.
    static void initialPasswordUsed(const QString &dbPath);
    // Removes SETUP/ADMIN_INITIAL_PASSWORD once the administrator's stored password on the
    // open connection no longer matches it: a clear password kept past its use is a leak.
    static void forgetChangedInitialPassword();
};

} // namespace tolva
