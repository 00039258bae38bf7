/*
 * Reads the schema version from V_DB_Ver and runs the four steps that carry a file from version 1
 * to 5. It also lists the tables a file of a given version must hold. Each step goes through
 * runStep, which connects, opens a transaction, rereads the version and runs its body only when
 * the file is at that step's starting version, then stores the next version and commits. The
 * helpers create tables and add columns only when absent, so a body repeated after a failed commit
 * does nothing twice.
 */
#include "common/DbVersion.h"

#include "common/Clock.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "common/Schema.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace tolva {

namespace {

// The kinds seeded by DBVerUp2; each one's position plus one is its EigyoTypeNo.
const char *const kEigyoTypes[] = {"問合わせ対応", "アポイント", "アプローチ", "新規訪問", "定期訪問", "来社",
    "プレゼン", "契約", "サポート", "その他"};

// An empty result means V_DB_Ver has no row, while a NULL DB_Ver reads as 1 through COALESCE. A
// non-numeric value throws, which runStep and GetDBVer both catch.
std::optional<int> readVersion()
{
    const RowSet rows
        = db().select(BoundSql(QStringLiteral("SELECT COALESCE(DB_Ver, 1) AS DB_Ver1 FROM V_DB_Ver")));
    if (rows.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v = rows.value(0, QStringLiteral("DB_Ver1")).toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("データベースのバージョン(V_DB_Ver)が数値ではありません。"));
    return v;
}

// Compares names without regard to case, so a file holding m_eigyo_type counts as having
// M_Eigyo_Type.
bool tableExists(const QString &table)
{
    const QStringList tables = db().handle().tables(QSql::Tables);
    return std::any_of(tables.begin(), tables.end(),
        [&](const QString &t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
}

bool columnExists(const QString &table, const QString &column)
{
    return db().handle().record(table).indexOf(column) >= 0;
}

// Names below are fixed texts of this file, never values.
void addColumnIfMissing(const QString &table, const QString &column, const QString &type)
{
    if (!columnExists(table, column))
        db().exec(BoundSql(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type)));
}

void createTableIfMissing(const QString &table, const QString &definition)
{
    if (!tableExists(table))
        db().exec(BoundSql(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definition)));
}

// Returns true only when it raised a stored version. A step not due, any exception (connection,
// lock, statement or body) or a missing version row gives false, and an exception leaves the
// transaction uncommitted.
bool runStep(int fromVersion, const std::function<void()> &body)
{
    try {
        db().connect();
        // The write lock first: a second PC logging in at the same moment waits here and
        // then finds the version already raised.
        Transaction t;
        const std::optional<int> version = readVersion();
        // For example, version 3 with fromVersion 3 runs, while version 4 with fromVersion 3
        // skips. No row counts as version 1, so only the first step can run on such a file.
        const bool due = version ? *version == fromVersion : fromVersion == 1;
        if (!due)
            return false;
        body();
        db().exec(BoundSql(QStringLiteral("UPDATE V_DB_Ver SET DB_Ver = ?"), {fromVersion + 1}));
        t.commit();
        // With no version row the body ran and was committed, but the UPDATE touched no row, so
        // nothing is stored and false is returned.
        return version.has_value();
    } catch (...) {
        return false;
    }
}

} // namespace

// 0 is the failure value, both for exceptions and for a stored version outside the range of short,
// such as 40000.
short GetDBVer()
{
    try {
        db().connect();
        const std::optional<int> v = readVersion();
        if (!v)
            return 1;
        if (*v < std::numeric_limits<short>::min() || *v > std::numeric_limits<short>::max())
            return 0;
        return static_cast<short>(*v);
    } catch (...) {
        return 0;
    }
}

// Inserts each missing number from 1 to 10 with its name; numbers already present keep whatever
// text they hold.
bool DBVerUp2()
{
    return runStep(1, [] {
        createTableIfMissing(QStringLiteral("M_Eigyo_Type"),
            QStringLiteral("EigyoTypeNo INTEGER PRIMARY KEY, EigyoType TEXT"));
        int no = 0;
        for (const char *type : kEigyoTypes) {
            ++no;
            const QVariant n = db().scalar(
                BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_Eigyo_Type WHERE EigyoTypeNo = ?"), {no}));
            if (n.toInt() == 0)
                db().exec(BoundSql(
                    QStringLiteral("INSERT INTO M_Eigyo_Type (EigyoTypeNo, EigyoType) VALUES (?, ?)"),
                    {no, QString::fromUtf8(type)}));
        }
    });
}

bool DBVerUp3()
{
    return runStep(2, [] {
        const QString mailSet = QStringLiteral("M_MailSet");
        addColumnIfMissing(mailSet, QStringLiteral("Mail_smtp_Check"), QStringLiteral("INTEGER"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_smtp_Type"), QStringLiteral("INTEGER"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_pop_SV"), QStringLiteral("TEXT"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_pop_id"), QStringLiteral("TEXT"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_pop_pass"), QStringLiteral("TEXT"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_pop_port"), QStringLiteral("INTEGER"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_smpt_id"), QStringLiteral("TEXT"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_smpt_pass"), QStringLiteral("TEXT"));
        createTableIfMissing(QStringLiteral("T_Note_Main"),
            QStringLiteral("NoteNo INTEGER PRIMARY KEY, OpenDate TEXT, OpenFlg INTEGER, "
                           "NoteType INTEGER, NoteTitle TEXT, NoteHonbun TEXT, ChagCD INTEGER, "
                           "LastUpdate TEXT, NewDate TEXT, DelDate TEXT"));
        createTableIfMissing(QStringLiteral("T_Note_Sub"),
            QStringLiteral("NoteSubNo INTEGER PRIMARY KEY AUTOINCREMENT, NoteNo INTEGER, "
                           "ChagCD INTEGER, ChkFlg INTEGER, ChkDate TEXT, LastUpdate TEXT, "
                           "NewDate TEXT, DelDate TEXT"));
        createTableIfMissing(QStringLiteral("T_MAX_NOTE_KnrNo"),
            QStringLiteral("NOTE_KnrNo_MAX INTEGER PRIMARY KEY, LockFlg INTEGER, LastDate TEXT"));
        // Without its row every notice number allocation would fail.
        if (db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_MAX_NOTE_KnrNo"))).toInt() == 0)
            db().exec(BoundSql(
                QStringLiteral(
                    "INSERT INTO T_MAX_NOTE_KnrNo (NOTE_KnrNo_MAX, LockFlg, LastDate) VALUES (0, 0, ?)"),
                {Clock::instance().now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))}));
    });
}

bool DBVerUp4()
{
    return runStep(3, [] {
        const QString mailSet = QStringLiteral("M_MailSet");
        addColumnIfMissing(mailSet, QStringLiteral("Mail_smtp_Auth"), QStringLiteral("INTEGER"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_Type_flg1"), QStringLiteral("INTEGER"));
        addColumnIfMissing(mailSet, QStringLiteral("Mail_Type_flg2"), QStringLiteral("INTEGER"));
    });
}

bool DBVerUp5()
{
    // The two memo columns become long text on Jet; a TEXT column already holds any length,
    // so the step only makes sure both columns are there.
    return runStep(4, [] {
        addColumnIfMissing(QStringLiteral("T_MEMO"), QStringLiteral("ST_MEMO"), QStringLiteral("TEXT"));
        createTableIfMissing(QStringLiteral("T_Eigyo"),
            QStringLiteral("EigyoNo INTEGER PRIMARY KEY, CustNo INTEGER, EigyoTypeNo INTEGER, "
                           "E_Date TEXT, E_MEMO TEXT, ChagCD INTEGER, LastUpdate TEXT, "
                           "NewDate TEXT, DelDate TEXT"));
        // Also covers a T_Eigyo that existed before this step without E_MEMO, since
        // createTableIfMissing leaves an existing table untouched.
        addColumnIfMissing(QStringLiteral("T_Eigyo"), QStringLiteral("E_MEMO"), QStringLiteral("TEXT"));
    });
}

QStringList requiredTables(short version)
{
    // Parsed once per process from the table-creation script: every name after CREATE TABLE, in
    // script order.
    static const QStringList version1 = [] {
        QStringList names;
        const QRegularExpression create(QStringLiteral("CREATE TABLE\\s+(\\w+)"));
        for (const auto &m : create.globalMatch(schema::resourceText(QStringLiteral("01-tables.sql"))))
            names << m.captured(1);
        return names;
    }();
    QStringList tables = version1;
    // Without its version table a file reads as version 0: the steps leave it alone and the
    // program works on (the version is read nowhere else).
    tables.removeAll(QStringLiteral("V_DB_Ver"));
    // Files made before the version steps may lack it: the fifth step creates it.
    if (version < 5)
        tables.removeAll(QStringLiteral("T_Eigyo"));
    // For example, version 3 yields the script's tables minus V_DB_Ver and T_Eigyo, plus
    // M_Eigyo_Type and the three note tables.
    if (version >= 2)
        tables << QStringLiteral("M_Eigyo_Type");
    if (version >= 3)
        tables << QStringLiteral("T_Note_Main") << QStringLiteral("T_Note_Sub")
               << QStringLiteral("T_MAX_NOTE_KnrNo");
    return tables;
}

QStringList missingTables()
{
    db().connect();
    const RowSet rows
        = db().select(BoundSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")));
    QStringList present;
    for (int i = 0; i < rows.count(); ++i)
        present << rows.text(i, 0).toUpper();
    // A file without V_DB_VER is checked as version 1. With it, a failing GetDBVer (0) is also
    // raised to 1, so the check never asks for less than the base set.
    short version = 1;
    if (present.contains(QStringLiteral("V_DB_VER")))
        version = std::max<short>(GetDBVer(), 1);
    QStringList missing;
    for (const QString &t : requiredTables(version))
        if (!present.contains(t.toUpper()))
            missing << t;
    return missing;
}

void RunDBVersionSteps()
{
    // A failing GetDBVer (0) also enters here, and each step rereads the version itself. At
    // version 2, DBVerUp2 does nothing and DBVerUp3 raises the file to 3, so DBVerUp4 and DBVerUp5
    // then find their own versions and run, ending at 5.
    if (GetDBVer() <= 4) {
        DBVerUp2();
        DBVerUp3();
        DBVerUp4();
        DBVerUp5();
    }
}

} // namespace tolva
