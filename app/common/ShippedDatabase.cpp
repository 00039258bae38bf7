#include "common/ShippedDatabase.h"

#include "common/Database.h"

#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/DatabasePassword.h"
#include "common/DbError.h"
#include "common/PasswordHash.h"
#include "common/PrivateFile.h"
#include "common/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tolva {

namespace {

// A private connection to one file, removed again when it goes out of scope.
class RawConnection
{
public:
    RawConnection(const QString &path, bool create)
        : m_name(QStringLiteral("makedb-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        const QString uri = QStringLiteral("file:")
            + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
            + (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
        d.setDatabaseName(uri);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=30000"));
        if (!d.open())
            throw DbError(
                QStringLiteral("cannot open ") + path + QStringLiteral(": ") + d.lastError().text());
        QSqlQuery pragma(d);
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
            throw DbError(pragma.lastError().text());
        pragma.finish();
    }
    ~RawConnection()
    {
        {
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

void writeAdminHash(const QString &path, const QString &hash)
{
    RawConnection c(path, false);
    QSqlQuery q(c.handle());
    q.prepare(QStringLiteral("UPDATE M_Chag SET LoginPass = ? WHERE ChagCD = 1"));
    q.addBindValue(hash);
    if (!q.exec())
        throw DbError(q.lastError().text());
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("the administrator row is missing in ") + path);
    q.finish();
}

// A temporary name in the target folder, so the final rename stays on one file system.
QString temporaryNameIn(const QString &folder)
{
    QTemporaryFile t(folder + QStringLiteral("/.CORA-CustData-XXXXXX.tmp"));
    t.setAutoRemove(false);
    if (!t.open())
        throw DbError(QStringLiteral("cannot write in ") + folder + QStringLiteral(": ") + t.errorString());
    const QString name = t.fileName();
    t.close();
    return name;
}

} // namespace

QString ShippedDatabase::generateInitialPassword()
{
    return randomToken(8, upperAlnumAlphabet());
}

QString ShippedDatabase::defaultShippedFile()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data/")
        + QLatin1String(kDatabaseFileName));
}

void ShippedDatabase::setAdminPassword(const QString &path, const QString &plain)
{
    writeAdminHash(path, hashPassword(plain));
}

void ShippedDatabase::build(const QString &path, const QString &adminPassword)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder))
        throw DbError(QStringLiteral("cannot create ") + folder);
    const QString temp = temporaryNameIn(folder);
    QFile::remove(temp); // SQLite makes the file itself
    try {
        {
            RawConnection c(temp, true);
            QSqlDatabase h = c.handle();
            schema::createVersion1(h);
        }
        // Never an empty password: an empty LoginPass would mean "log in without one".
        const QString secret
            = adminPassword.isEmpty() ? randomToken(32, upperAlnumAlphabet()) : adminPassword;
        writeAdminHash(temp, hashPassword(secret));
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
            throw DbError(QStringLiteral("cannot move the new file to ") + path);
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw;
    }
}

ShippedDatabase::InstallResult ShippedDatabase::install(
    const QString &shippedFile, const QString &dataFolder, QString *initialPassword)
{
    const QString target = QDir(dataFolder).filePath(QLatin1String(kDatabaseFileName));
    if (QFileInfo::exists(target))
        return InstallResult::AlreadyPresent;
    if (!QFileInfo(shippedFile).isFile())
        throw DbError(QStringLiteral("the shipped database file is missing: ") + shippedFile);
    if (!makePrivateFolder(dataFolder))
        throw DbError(QStringLiteral("cannot create ") + dataFolder);
    // The folder and the file hold the customers: this user's alone.
    QFile::setPermissions(
        dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString temp = temporaryNameIn(dataFolder);
    const QString password = generateInitialPassword();
    const QString marker = initialPasswordFile(target);
    // Owner-only from its first byte, as the database itself, and in place only once the
    // database is: an earlier file beside a database that appeared meanwhile stays.
    QSaveFile m(marker);
    try {
        QFile::remove(temp);
        if (!openPrivate(m) || m.write(password.toLatin1()) != password.size())
            throw DbError(QStringLiteral("cannot write ") + marker);
        if (!QFile::copy(shippedFile, temp))
            throw DbError(QStringLiteral("cannot copy ") + shippedFile + QStringLiteral(" to ") + dataFolder);
        if (!QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DbError(QStringLiteral("cannot set the access rights of ") + temp);
        writeAdminHash(temp, hashPassword(password));
        // link() refuses an existing name, so a file that appeared meanwhile is kept; shares
        // without hard links fall back to a rename after a last check.
        const QByteArray from = QFile::encodeName(temp);
        const QByteArray to = QFile::encodeName(target);
        if (::link(from.constData(), to.constData()) == 0) {
            QFile::remove(temp);
        } else if (errno == EEXIST || QFileInfo::exists(target)) {
            QFile::remove(temp);
            m.cancelWriting();
            return InstallResult::AlreadyPresent;
        } else if (std::rename(from.constData(), to.constData()) != 0) {
            throw DbError(QStringLiteral("cannot create ") + target);
        }
        // A new database whose password nobody could be told is no installation.
        if (!m.commit()) {
            QFile::remove(target);
            throw DbError(QStringLiteral("cannot write ") + marker);
        }
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw;
    }

    // Not kept in the settings, the password stays in the file beside the database, and the
    // login takes it over (and says what it cannot keep) at its start.
    AppSettings::save(QString::fromLatin1(kSectionSetup), QString::fromLatin1(kInitialPasswordKey), password);
    ensureDatabasePassword();
    // The settings file now holds a clear password: readable by its owner only.
    AppSettings::restrictToOwner();
    if (initialPassword)
        *initialPassword = password;
    return InstallResult::Installed;
}

void ShippedDatabase::forgetChangedInitialPassword()
{
    const QString section = QString::fromLatin1(kSectionSetup);
    const QString key = QString::fromLatin1(kInitialPasswordKey);
    if (!AppSettings::contains(section, key) || !db().isOpen())
        return;
    const QVariant stored
        = db().scalar(BoundSql(QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = 1")));
    if (!verifyPassword(AppSettings::get(section, key), stored.toString()))
        AppSettings::remove(section, key);
}

QString ShippedDatabase::initialPasswordFile(const QString &dbPath)
{
    const QFileInfo db(dbPath);
    return db.absoluteDir().filePath(
        QStringLiteral(".") + db.completeBaseName() + QStringLiteral(".initial"));
}

QString ShippedDatabase::initialPasswordInFile(const QString &dbPath)
{
    QFile m(initialPasswordFile(dbPath));
    if (!m.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(m.read(64)).trimmed();
}

QString ShippedDatabase::takeOverInitialPassword(const QString &dbPath, QString *why)
{
    const QString marker = initialPasswordFile(dbPath);
    if (!QFileInfo(marker).isReadable()) // none, or not ours to judge
        return {};
    const QString password = initialPasswordInFile(dbPath);
    QString stored;
    try {
        RawConnection c(dbPath, false);
        QSqlQuery q(c.handle());
        if (q.exec(QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = 1")) && q.next())
            stored = q.value(0).toString();
        q.finish();
    } catch (const DbError &) {
        return {}; // not readable now: the login's own check reports the file
    }
    if (password.isEmpty() || !verifyPassword(password, stored)) {
        QFile::remove(marker);
        return {};
    }
    const QString failed = AppSettings::write(
        {{QString::fromLatin1(kSectionSetup), QString::fromLatin1(kInitialPasswordKey), password}});
    if (why)
        *why = failed;
    return password;
}

void ShippedDatabase::initialPasswordUsed(const QString &dbPath)
{
    QFile::remove(initialPasswordFile(dbPath));
}

} // namespace tolva
