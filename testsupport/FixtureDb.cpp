/*
 * Builds throwaway database files at a chosen schema version for tests and fills them with rows.
 * templateFor keeps one finished file per version per process: version 1 comes from
 * ShippedDatabase::build, and each later version is a copy of the one before, raised by a single
 * DBVerUp step. A FixtureDb copies its template into its own scratch directory, points
 * globals().dbPath at the copy and opens it with DBOpen. From then on insert, row, rows and the
 * add helpers all work through the shared db() connection, and the destructor closes it. The add
 * helpers lay test values over defaults, take keys from the counter tables through keyFor, and
 * recipient helpers copy fields from their run's row.
 */
#include "testsupport/FixtureDb.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "common/DbVersion.h"
#include "common/ShippedDatabase.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <stdexcept>

namespace tolva::test {

namespace {

QString scratchRoot()
{
    // Uses the isolated root when one is set, otherwise the system temporary directory.
    const QString root = isolatedRoot().isEmpty() ? QDir::tempPath() : isolatedRoot();
    return root;
}

// One finished file per version and process: building and hashing take a moment, copying
// does not.
QString templateFor(int version)
{
    // Both statics live for the whole process, and QTemporaryDir removes the templates with itself
    // at exit.
    static QHash<int, QString> made;
    static QTemporaryDir store(scratchRoot() + QStringLiteral("/fixture-templates-XXXXXX"));
    if (made.contains(version))
        return made.value(version);
    // Versions already made are returned before this check. A version out of range throws before
    // any file is written.
    if (version < 1 || version > kCurrentDbVersion)
        throw std::invalid_argument("FixtureDb: version must be 1 to 5");

    const QString path = store.filePath(QStringLiteral("v%1.mdb").arg(version));
    if (version == 1) {
        ShippedDatabase::build(path, QString::fromLatin1(FixtureDb::kAdminPassword));
    } else {
        // The recursion makes every lower version first and caches each one. On a fresh process,
        // asking for 3 builds v1, then copies and raises v2, then copies and raises v3.
        if (!QFile::copy(templateFor(version - 1), path))
            throw std::runtime_error("FixtureDb: cannot copy a template");
        // The shared path is switched to the copy for the step and then restored. A connection
        // that was open before is reopened, so building a template in the middle of a test leaves
        // the test's connection as it found it.
        const QString previousPath = globals().dbPath;
        const bool wasOpen = db().isOpen();
        globals().dbPath = path;
        DBOpen();
        // A copy that fails to open counts as a failed step. The connection and path are restored
        // before the throw.
        const bool raised = db().isOpen()
            && (version == 2       ? DBVerUp2()
                    : version == 3 ? DBVerUp3()
                    : version == 4 ? DBVerUp4()
                                   : DBVerUp5());
        db().close();
        globals().dbPath = previousPath;
        if (wasOpen)
            DBOpen();
        if (!raised)
            throw std::runtime_error("FixtureDb: a version step failed");
    }
    // A path is cached only after its step succeeded.
    made.insert(version, path);
    return path;
}

// Identifiers come from test code, but are still checked before they reach SQL text.
QString identifier(const QString &name)
{
    // Names must be an ASCII letter or underscore followed by letters, digits or underscores, so
    // nothing else can reach the SQL text.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("FixtureDb: not a plain table or column name");
    return name;
}

const QString kStamp = QStringLiteral("2026/04/01 09:00:00");
const QString kRunStamp = QStringLiteral("2026/04/01 10:00:00");

// Test values replace defaults key by key, and keys with no default are added.
QVariantMap merged(QVariantMap defaults, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        defaults.insert(it.key(), it.value());
    return defaults;
}

// For example, "03-1234-5678" becomes "0312345678".
QString digitsOf(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// The key of a new row: the test's own (the counter raised past it) or the counter's next.
qint32 keyFor(const QVariantMap &values, const QString &keyColumn, CounterKind kind, const char *counterTable,
    const char *counterColumn)
{
    // The counter column is set to the key only where it is lower, so it never goes down. With key
    // 12, a counter of 7 becomes 12 and a counter of 20 stays 20.
    if (values.contains(keyColumn)) {
        const qint32 key = values.value(keyColumn).toInt();
        db().exec(BoundSql(QStringLiteral("UPDATE ") + QLatin1String(counterTable) + QStringLiteral(" SET ")
                + QLatin1String(counterColumn) + QStringLiteral(" = ? WHERE ") + QLatin1String(counterColumn)
                + QStringLiteral(" < ?"),
            {key, key}));
        return key;
    }
    qint32 key = 0;
    // Without a test key the number comes from allocateNumber, and a failure throws instead of
    // returning 0.
    if (!allocateNumber(kind, key))
        throw std::runtime_error("FixtureDb: no number from the counter");
    return key;
}

} // namespace

void FixtureDb::insert(const QString &table, const QVariantMap &values)
{
    // Columns follow QVariantMap's sorted key order. Values are bound by position and never joined
    // into the SQL text.
    QStringList columns, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << identifier(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    db().exec(BoundSql(QStringLiteral("INSERT INTO ") + identifier(table) + QStringLiteral(" (")
            + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
        bound));
}

QVariantMap FixtureDb::row(const QString &table, const QString &keyColumn, const QVariant &key)
{
    const QList<QVariantMap> found = rows(table, keyColumn, key);
    // Gives the first match in rowid order, or an empty map when nothing matches.
    return found.isEmpty() ? QVariantMap() : found.first();
}

QList<QVariantMap> FixtureDb::rows(const QString &table, const QString &column, const QVariant &value)
{
    QList<QVariantMap> out;
    const RowSet set = db().select(BoundSql(QStringLiteral("SELECT * FROM ") + identifier(table)
            + QStringLiteral(" WHERE ") + identifier(column) + QStringLiteral(" = ? ORDER BY rowid"),
        {value}));
    for (const RowView &r : set)
        out << r.toMap();
    return out;
}

qint32 FixtureDb::addCustomer(const QVariantMap &values)
{
    // The key is fixed before the defaults are built, so the default company name carries the
    // customer's number and rows stay distinct.
    const qint32 no
        = keyFor(values, QStringLiteral("CustNo"), CounterKind::CustNo, "T_MAX_CustNo", "CustNo_MAX");
    QVariantMap row
        = merged({{"CustNo", no}, {"CustType", 0}, {"CustClass", 0},
                     {"CompName_Kanji", QStringLiteral("テスト商事%1").arg(no)},
                     {"CompName_Kana", QStringLiteral("ﾃｽﾄｼｮｳｼﾞ")}, {"Post", QStringLiteral("営業部")},
                     {"Tanto", QStringLiteral("山田")}, {"ZipCD", QStringLiteral("100-0001")},
                     {"Todo", QStringLiteral("東京都")}, {"addr1", QStringLiteral("千代田区")},
                     {"addr2", QStringLiteral("千代田１－１")}, {"tel1", QStringLiteral("03-1234-5678")},
                     {"MailNo_Flg", 0}, {"FAXNo_Flg", 0}, {"DMNo_Flg", 0}, {"sex", 2}, {"LastUpdate", kStamp},
                     {"NewDate", kStamp}},
            values);
    // Fills each search column from the digits of its phone number unless the test gave that
    // column. tel2 has no default, so tel2_SR is only filled when the test supplies tel2.
    for (const char *tel : {"tel1", "tel2"}) {
        const QString sr = QLatin1String(tel) + QStringLiteral("_SR");
        if (!values.contains(sr) && row.contains(QLatin1String(tel)))
            row.insert(sr, digitsOf(row.value(QLatin1String(tel)).toString()));
    }
    insert(QStringLiteral("T_CUST_MAIN"), row);
    return no;
}

qint32 FixtureDb::addMemo(qint32 custNo, const QVariantMap &values)
{
    const qint32 no = keyFor(
        values, QStringLiteral("MEMO_KnrNo"), CounterKind::MemoKnrNo, "T_MAX_MEMO_KnrNo", "MEMO_KnrNo_MAX");
    insert(QStringLiteral("T_MEMO"),
        merged({{"MEMO_KnrNo", no}, {"CustNo", custNo}, {"ST_MEMO", QStringLiteral("メモ")},
                   {"Memo_Date", QStringLiteral("2026/04/01 09:00")}, {"LastUpdate", kStamp},
                   {"NewDate", kStamp}, {"Last_Chag", 1}},
            values));
    return no;
}

qint32 FixtureDb::addMailRun(const QVariantMap &values)
{
    const qint32 no = keyFor(values, QStringLiteral("MAIL_Send_D_No"), CounterKind::MailKnrNo,
        "T_MAX_MAIL_KnrNo", "MAIL_KnrNo_MAX");
    insert(QStringLiteral("T_MAIL_SEND_DATA"),
        merged({{"MAIL_Send_D_No", no}, {"MailTitle", QStringLiteral("ご案内")},
                   {"MailHonbun", QStringLiteral("本文")}, {"MailSendDate", kRunStamp},
                   {"MailAddrFrom", QStringLiteral("info@example.jp")}, {"MailSendChag", 1},
                   {"MailSendPort", QStringLiteral("25")}, {"MailSendCnt", QStringLiteral("10")},
                   {"MailSendSec", QStringLiteral("5")}, {"ClickTrackID", QString(QLatin1String(""))},
                   {"LastUpdate", kRunStamp}, {"NewDate", kRunStamp}},
            values));
    return no;
}

void FixtureDb::addMailRecipient(qint32 runNo, qint32 custNo, const QVariantMap &values)
{
    // A missing run gives an empty map, so every copied field is an invalid QVariant. The mail
    // address default is built from the customer number.
    const QVariantMap run = row(QStringLiteral("T_MAIL_SEND_DATA"), QStringLiteral("MAIL_Send_D_No"), runNo);
    insert(QStringLiteral("T_MAIL_R"),
        merged({{"CustNo", custNo}, {"MAIL_Send_Title", run.value("MailTitle")}, {"MAIL_Send_D_No", runNo},
                   {"MailSendDate", run.value("MailSendDate")},
                   {"MailAddrTo", QStringLiteral("<c%1@example.jp>").arg(custNo)},
                   {"MailSendChag", run.value("MailSendChag")}, {"LastUpdate", run.value("MailSendDate")},
                   {"NewDate", run.value("MailSendDate")}},
            values));
}

qint32 FixtureDb::addDmRun(const QVariantMap &values)
{
    const qint32 no
        = keyFor(values, QStringLiteral("DMNo"), CounterKind::DMKnrNo, "T_MAX_DM_KnrNo", "DM_KnrNo_MAX");
    insert(QStringLiteral("T_DM_KANRI"),
        merged({{"DMNo", no}, {"DMPrtTitle", QStringLiteral("春のDM")}, {"DMPrtDate", kRunStamp},
                   {"DMChagCD", 1}, {"DMSheetType", 0}, {"DMTanto", QString(QLatin1String(""))},
                   {"LastUpdate", kRunStamp}, {"NewDate", kRunStamp}},
            values));
    return no;
}

void FixtureDb::addDmRecipient(qint32 runNo, qint32 custNo, const QVariantMap &values)
{
    // Title, date, handler fields and both time stamps are copied from the run, so a recipient
    // matches its run unless the test overrides them.
    const QVariantMap run = row(QStringLiteral("T_DM_KANRI"), QStringLiteral("DMNo"), runNo);
    insert(QStringLiteral("T_DM_R"),
        merged({{"CustNo", custNo}, {"DMPrtTitle", run.value("DMPrtTitle")},
                   {"DMPrtDate", run.value("DMPrtDate")}, {"DMNo", runNo},
                   {"DMChagCD", run.value("DMChagCD")}, {"DMTanto", run.value("DMTanto")},
                   {"LastUpdate", run.value("DMPrtDate")}, {"NewDate", run.value("DMPrtDate")}},
            values));
}

qint32 FixtureDb::addFaxRun(const QVariantMap &values)
{
    const qint32 no = keyFor(
        values, QStringLiteral("FAX_Send_D_No"), CounterKind::FAXKnrNo, "T_MAX_FAX_KnrNo", "FAX_KnrNo_MAX");
    insert(QStringLiteral("T_FAX_SEND_DATA"),
        merged({{"FAX_Send_D_No", no}, {"FAXName", QStringLiteral("FAX案内")},
                   {"FAXTitle", QStringLiteral("ご案内")}, {"FAXHonbun1", QStringLiteral("拝啓")},
                   {"FAXHonbun2", QStringLiteral("本文")}, {"FAXSendType", 0}, {"FAXSendDate", kRunStamp},
                   {"FAXSendChagID", 1}, {"LastUpdate", kRunStamp}, {"NewDate", kRunStamp}},
            values));
    return no;
}

void FixtureDb::addFaxRecipient(qint32 runNo, qint32 custNo, const QVariantMap &values)
{
    // The run's send date fills the recipient's date and both time stamps.
    const QVariantMap run = row(QStringLiteral("T_FAX_SEND_DATA"), QStringLiteral("FAX_Send_D_No"), runNo);
    insert(QStringLiteral("T_FAX_R"),
        merged({{"CustNo", custNo}, {"FAXName", run.value("FAXName")}, {"FAXDate", run.value("FAXSendDate")},
                   {"FAX_Send_D_No", runNo}, {"FAXChagCD", run.value("FAXSendChagID")},
                   {"LastUpdate", run.value("FAXSendDate")}, {"NewDate", run.value("FAXSendDate")}},
            values));
}

void FixtureDb::makeFile(const QString &path, int version)
{
    // Any old file is removed first so the copy can write the path. The permissions are then set
    // to owner read and write, whatever the template's were.
    QFile::remove(path);
    if (!QFile::copy(templateFor(version), path))
        throw std::runtime_error("FixtureDb: cannot write the file");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Each fixture gets its own directory under the scratch root, so fixtures never share a file.
FixtureDb::FixtureDb(int version) : m_dir(scratchRoot() + QStringLiteral("/fixture-XXXXXX"))
{
    m_path = m_dir.filePath(QStringLiteral("CORA-CustData.mdb"));
    makeFile(m_path, version);
    // The program's shared path and connection now point at this file. Constructing another
    // FixtureDb moves them to the newer file.
    globals().dbPath = m_path;
    DBOpen();
    if (!db().isOpen())
        throw std::runtime_error("FixtureDb: the file does not open");
}

FixtureDb::~FixtureDb()
{
    // Only the connection is closed, and globals().dbPath still names this file.
    db().close();
}

} // namespace tolva::test
