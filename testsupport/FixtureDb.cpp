#include "testsupport/FixtureDb.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "ui/DbBoxes.h"
#include "common/DbVersion.h"
#include "common/ShippedDatabase.h"
#include "testsupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <stdexcept>

namespace tolva::test {

namespace {

QString scratchRoot()
{
    const QString root = isolatedRoot().isEmpty() ? QDir::tempPath() : isolatedRoot();
    return root;
}

// One finished file per version and process: building and hashing take a moment, copying
// does not.
QString templateFor(int version)
{
    static QHash<int, QString> made;
    static QTemporaryDir store(scratchRoot() + QStringLiteral("/fixture-templates-XXXXXX"));
    if (made.contains(version))
        return made.value(version);
    if (version < 1 || version > kCurrentDbVersion)
        throw std::invalid_argument("FixtureDb: version must be 1 to 5");

    const QString path = store.filePath(QStringLiteral("v%1.mdb").arg(version));
    if (version == 1) {
        ShippedDatabase::build(path, QString::fromLatin1(FixtureDb::kAdminPassword));
    } else {
        if (!QFile::copy(templateFor(version - 1), path))
            throw std::runtime_error("FixtureDb: cannot copy a template");
        const QString previousPath = globals().dbPath;
        const bool wasOpen = db().isOpen();
        globals().dbPath = path;
        DBOpen();
        const bool raised = db().isOpen()
            && (version == 2 ? DBVerUp2() : version == 3 ? DBVerUp3() : version == 4 ? DBVerUp4() : DBVerUp5());
        db().close();
        globals().dbPath = previousPath;
        if (wasOpen)
            DBOpen();
        if (!raised)
            throw std::runtime_error("FixtureDb: a version step failed");
    }
    made.insert(version, path);
    return path;
}

} // namespace

void FixtureDb::makeFile(const QString &path, int version)
{
    QFile::remove(path);
    if (!QFile::copy(templateFor(version), path))
        throw std::runtime_error("FixtureDb: cannot write the file");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

FixtureDb::FixtureDb(int version)
    : m_dir(scratchRoot() + QStringLiteral("/fixture-XXXXXX"))
{
    m_path = m_dir.filePath(QStringLiteral("CORA-CustData.mdb"));
    makeFile(m_path, version);
    globals().dbPath = m_path;
    DBOpen();
    if (!db().isOpen())
        throw std::runtime_error("FixtureDb: the file does not open");
}

FixtureDb::~FixtureDb()
{
    db().close();
}

} // namespace tolva::test
