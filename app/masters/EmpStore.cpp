/*
 * Reads and writes the staff table M_Chag for the staff form, turning form text into bound values
 * and refusing bad input before any write. The anonymous helpers decide how each kind of box is
 * stored: trimmed text or NULL, mail kept as typed, combo choices as NULL, empty text or the item,
 * dates as given. check runs its tests in a fixed order and returns the first failure, and only
 * its last test touches the database. insert, update and remove each connect and write inside
 * their own Transaction, committed after the statement returns. printList fills PRT_CHAG and runs
 * the report inside one transaction.
 */
#include "masters/EmpStore.h"

#include "common/Database.h"
#include "common/PasswordHash.h"
#include "report/ReportRunner.h"
#include "ui/LoginPassword.h"

#include <QRegularExpression>

namespace tolva::masters {

namespace {

// A box's text: trimmed, "'" to "’"; a blank box is NULL, whether the record is added or
// edited, as the shipped administrator row has its blanks.
QVariant boxText(const QString &text)
{
    const QString t = MasterChecks::cleaned(text);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// E-mail addresses keep their "'" (bound, so nothing needs doubling).
QVariant mailText(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// A combo's choice: nullopt (no item chosen) binds NULL. The blank item, passed as a null QString,
// becomes a non-null empty text, so the column gets '' rather than NULL. Any other item binds its
// text.
QVariant choice(const std::optional<QString> &item)
{
    if (!item)
        return {};
    return item->isNull() ? QString(QLatin1String("")) : *item; // the blank item: an empty text
}

// A date box: an empty text is NULL. Anything else is stored as the text given, in the
// "yyyy/MM/dd" form the staff form builds.
QVariant date(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Sex as stored: 0 and 1 stay, and every other value (2, or -1 for none chosen) is written as 2.
int sexValue(int sex)
{
    return sex == 0 || sex == 1 ? sex : 2;
}

// An ID key must be one to eight ASCII digits with a value of at least 1. So "0" and "00000000"
// fail, while "0042" passes and reads as 42.
bool plainId(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    return digits.match(text).hasMatch() && text.toLongLong() >= 1;
}

QString message(const char *first, const char *second)
{
    return MasterChecks::twoLines(QString::fromUtf8(first), QString::fromUtf8(second));
}

} // namespace

// Pads with spaces to five characters: 42 gives "   42". An ID of six or more digits comes back
// whole, not cut.
QString EmpStore::idText(qint64 chagCD)
{
    return QString::number(chagCD).rightJustified(5, QLatin1Char(' '));
}

RowSet EmpStore::list(bool activeOnly)
{
    // COALESCE reads a NULL ChagCD as 0 and a NULL name as an empty text. The form reads the
    // aliased columns ChagCD1 and ChagName_Kanji1.
    db().connect();
    BoundSql q(QStringLiteral("SELECT COALESCE(ChagCD, 0) AS ChagCD1, "
                              "COALESCE(ChagName_Kanji, '') AS ChagName_Kanji1 "
                              "FROM M_Chag WHERE DelDate IS NULL"));
    if (activeOnly)
        q.append(QStringLiteral(" AND OutDate IS NULL"));
    q.append(QStringLiteral(" ORDER BY ChagCD"));
    return db().select(q);
}

std::optional<QVariantMap> EmpStore::row(qint64 chagCD)
{
    db().connect();
    // The password column is left out: it is never shown.
    const RowSet rows = db().select(BoundSql(
        QStringLiteral("SELECT ChagCD, ChagName_Kanji, ChagName_Kana, Sex, PostName, ZipCD, TodoName, "
                       "ShikuName, Address, TelNo, MovNo, EMAIL_PC, EMAIL_Mov, FAXNo, BirthDay, EmpType, "
                       "InDate, OutDate, Memo FROM M_Chag WHERE ChagCD = ?"),
        {chagCD}));
    if (rows.isEmpty())
        return std::nullopt;
    // Only the first row is used; the select is by the key ChagCD.
    return rows.row(0).toMap();
}

std::optional<qint64> EmpStore::proposedId(qint64 highest)
{
    db().connect();
    const QVariant max = db().scalar(BoundSql(QStringLiteral("SELECT MAX(ChagCD) FROM M_Chag")));
    // MAX over an empty table is NULL, so the first ID is 1.
    if (max.isNull())
        return 1;
    // Below the limit the next ID is simply max + 1, e.g. 41 gives 42.
    if (max.toLongLong() < highest)
        return max.toLongLong() + 1;
    // Past the box: the lowest ID from 1 without a row, found by the key's own index.
    const QVariant free = db().scalar(BoundSql(
        QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM M_Chag WHERE ChagCD = 1) THEN 1"
                       " ELSE (SELECT MIN(c.ChagCD + 1) FROM M_Chag c WHERE c.ChagCD >= 1 AND c.ChagCD < ?"
                       " AND NOT EXISTS (SELECT 1 FROM M_Chag n WHERE n.ChagCD = c.ChagCD + 1)) END"),
        {highest}));
    // c < highest keeps the answer at most highest. With rows 1, 2 and 4 and the top ID taken, c =
    // 2 has no c + 1 and yields 3. NULL means no gap from 1 to highest.
    if (free.isNull())
        return std::nullopt;
    return free.toLongLong();
}

int EmpStore::age(const QDate &birthDay, const QDate &today)
{
    // The birthday is compared as zero-padded "MM/dd" text, which sorts like month then day: a
    // today of "03/14" before a birthday of "03/15" takes one year off. A "02/29" birthday counts
    // in a non-leap year only from "03/01", since "02/28" sorts first.
    const int years = today.year() - birthDay.year();
    const QString now = today.toString(QStringLiteral("MM/dd"));
    const QString born = birthDay.toString(QStringLiteral("MM/dd"));
    return now < born ? years - 1 : years;
}

CheckFailure EmpStore::check(Mode mode, const QString &currentId, const StaffInput &in)
{
    // The ID is trimmed for every test. The first failing test returns, and later ones are not
    // run.
    const QString id = in.chagCD.trimmed();
    // In edit, the record shown as ID 1 must keep ID 1; currentId is compared as given, untrimmed.
    if (mode == Mode::Edit && currentId == QLatin1String("1") && id != QLatin1String("1"))
        return {QStringLiteral("システム管理者のＩＤは変更できません。"), QStringLiteral("Txt_ChagCD"), {}};
    if (id.isEmpty())
        return {message("社員IDが指定されていません。", "社員ＩＤを指定してください。"),
            QStringLiteral("Txt_ChagCD"), {}};
    if (in.kanji.trimmed().isEmpty())
        return {message("社員名が入力されていません。", "社員名を入力してください。"),
            QStringLiteral("Txt_ChagName_Kanji"), {}};
    if (in.kana.trimmed().isEmpty())
        return {message("社員名カナが入力されていません。", "社員名カナを入力してください。"),
            QStringLiteral("Txt_ChagName_Kana"), {}};
    if (in.sex < 0 || in.sex > 2)
        return {message("性別が指定されていません。", "性別を指定してください。"),
            QStringLiteral("Opt_sex_0"), {}};
    const QString zip = in.zipCD.trimmed();
    if (!zip.isEmpty() && !MasterChecks::zipCodeValid(zip))
        return {message("郵便番号が正しくありません。", "郵便番号を正しく入力してください。"),
            QStringLiteral("Txt_ZipCD"), {}};
    // Both mail boxes share one message and differ only in the box focused.
    const QString badMail
        = message("メールアドレスが正しくありません。", "メールアドレスを正しく入力してください。");
    const QString pc = in.emailPc.trimmed();
    if (!pc.isEmpty() && !MasterChecks::mailValid(pc))
        return {badMail, QStringLiteral("Txt_EMAIL_PC"), {}};
    const QString mov = in.emailMov.trimmed();
    if (!mov.isEmpty() && !MasterChecks::mailValid(mov))
        return {badMail, QStringLiteral("Txt_EMAIL_Mov"), {}};
    // A password the login's box could not take would lock its owner out.
    if (in.passChange && !LoginPassword::valid(in.loginPass))
        return {
            MasterChecks::twoLines(QStringLiteral("パスワードが正しくありません。"), LoginPassword::rule()),
            QStringLiteral("Txt_LoginPass"), {}};
    // Pasted text can bypass the key filter: a key that is no plain number is refused before
    // any statement runs.
    if (!plainId(id))
        return {message("社員IDは数字（1以上、8桁まで）で指定してください。",
                    "社員ＩＤを正しく入力してください。"),
            QStringLiteral("Txt_ChagCD"), QStringLiteral("F03_EmpMst(Cmd_Add_Click)")};
    // Only the duplicate test reads the database, so any earlier failure runs no query.
    db().connect();
    const qint64 count = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_Chag WHERE ChagCD = ?"),
                                         {id.toLongLong()}))
                             .toLongLong();
    // Editing a record without changing its ID finds that record itself (count 1), which is
    // allowed. In new mode, or after an ID change, any existing row is a duplicate.
    const bool ownId = mode == Mode::Edit && id == currentId;
    if (!ownId && count > 0)
        return {message("指定された社員IDは既に使用済です。", "別の社員ＩＤを指定してください。"),
            QStringLiteral("Txt_ChagCD"), {}};
    return {};
}

void EmpStore::insert(const StaffInput &in, const QDateTime &now)
{
    // NewDate and LastUpdate both get today's date without a time.
    const QString today = now.date().toString(QStringLiteral("yyyy/MM/dd"));
    const QString pass = in.loginPass.trimmed();
    db().connect();
    Transaction t;
    // Values go in the same order as the column list, and DelDate is written NULL so the row
    // appears in list. A blank password is stored NULL; any other is stored only as its hash.
    db().exec(BoundSql(
        QStringLiteral("INSERT INTO M_Chag (ChagCD, LoginPass, ChagName_Kana, ChagName_Kanji, Sex, PostName, "
                       "ZipCD, TodoName, ShikuName, Address, TelNo, MovNo, EMAIL_PC, EMAIL_Mov, FAXNo, "
                       "BirthDay, EmpType, InDate, OutDate, Memo, LastUpdate, NewDate, DelDate) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
        {in.chagCD.trimmed().toLongLong(), pass.isEmpty() ? QVariant() : QVariant(hashPassword(pass)),
            boxText(in.kana), boxText(in.kanji), sexValue(in.sex), boxText(in.postName), boxText(in.zipCD),
            choice(in.todoName), choice(in.shikuName), boxText(in.address), boxText(in.telNo),
            boxText(in.movNo), mailText(in.emailPc), mailText(in.emailMov), boxText(in.faxNo),
            date(in.birthDay), choice(in.empType), date(in.inDate), date(in.outDate), boxText(in.memo), today,
            today}));
    t.commit();
}

bool EmpStore::update(const QString &currentId, const StaffInput &in, const QDateTime &now)
{
    // The key is in the SET too, so an edit can change the ID, while the row is found by
    // currentId, the ID it had. Each value is appended together with its SQL, which keeps the
    // bound order equal to the placeholder order whether or not the password part is present.
    BoundSql s(QStringLiteral("UPDATE M_Chag SET ChagCD = ?"), {in.chagCD.trimmed().toLongLong()});
    // Without passChange, LoginPass is not in the statement and keeps its stored value. With it,
    // an empty box clears the password to NULL.
    if (in.passChange) {
        const QString pass = in.loginPass.trimmed();
        s.append(
            QStringLiteral(", LoginPass = ?"), {pass.isEmpty() ? QVariant() : QVariant(hashPassword(pass))});
    }
    // LastUpdate gets the date and the time here.
    s.append(QStringLiteral(", ChagName_Kana = ?, ChagName_Kanji = ?, Sex = ?, PostName = ?, ZipCD = ?, "
                            "TodoName = ?, ShikuName = ?, Address = ?, TelNo = ?, MovNo = ?, EMAIL_PC = ?, "
                            "EMAIL_Mov = ?, FAXNo = ?, BirthDay = ?, EmpType = ?, InDate = ?, OutDate = ?, "
                            "Memo = ?, LastUpdate = ? WHERE ChagCD = ?"),
        {boxText(in.kana), boxText(in.kanji), sexValue(in.sex), boxText(in.postName), boxText(in.zipCD),
            choice(in.todoName), choice(in.shikuName), boxText(in.address), boxText(in.telNo),
            boxText(in.movNo), mailText(in.emailPc), mailText(in.emailMov), boxText(in.faxNo),
            date(in.birthDay), choice(in.empType), date(in.inDate), date(in.outDate), boxText(in.memo),
            now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), currentId.trimmed().toLongLong()});
    db().connect();
    Transaction t;
    // No affected row means no row had currentId.
    const bool changed = db().exec(s) > 0;
    t.commit();
    return changed;
}

bool EmpStore::remove(const QString &chagCD)
{
    db().connect();
    Transaction t;
    // A text that is no number reads as 0, so it deletes nothing and returns false.
    const bool removed = db().exec(BoundSql(QStringLiteral("DELETE FROM M_Chag WHERE ChagCD = ?"),
                             {chagCD.trimmed().toLongLong()}))
        > 0;
    t.commit();
    return removed;
}

report::PageModel EmpStore::printList(const QList<qint64> &ids, report::ReportBase &layout)
{
    db().connect();
    Transaction t;
    // The whole table is emptied first, so only this print's rows remain.
    db().exec(BoundSql(QStringLiteral("DELETE FROM PRT_CHAG")));
    // The postal mark only before a code: a member without one, stored NULL or as an empty text
    // (rows added before blanks were stored as NULL), prints no lone "〒".
    for (int i = 0; i < ids.size(); ++i) {
        // One INSERT … SELECT runs per ID, numbered 1, 2, … in the given order; an ID with no row
        // inserts nothing and leaves a gap in Prt_No. A Sex other than 0 or 1, NULL included,
        // prints 不明.
        db().exec(BoundSql(
            QStringLiteral(
                "INSERT INTO PRT_CHAG (Prt_No, \"社員番号\", \"氏名_kana\", \"氏名_kanji\", \"性別\", "
                "\"部署\", \"郵便番号\", \"都道府県\", \"住所\", \"電話番号\", \"携帯番号\", Mail, "
                "\"携帯Mail\", \"ＦＡＸ番号\", \"誕生日\", \"雇用\", \"入社日\", \"退社日\", \"備考\") "
                "SELECT ?, ChagCD, ChagName_Kana, ChagName_Kanji, "
                "CASE WHEN Sex = 0 THEN '男' WHEN Sex = 1 THEN '女' ELSE '不明' END, "
                "PostName, CASE WHEN TRIM(ZipCD) <> '' THEN '〒' || ZipCD END, TodoName, Address, "
                "TelNo, MovNo, EMAIL_PC, EMAIL_Mov, FAXNo, BirthDay, EmpType, InDate, OutDate, Memo "
                "FROM M_Chag WHERE ChagCD = ?"),
            {i + 1, ids.at(i)}));
    }
    // The report reads PRT_CHAG before the commit, inside the same transaction as the fill.
    report::PageModel pages = report::ReportRunner::run(layout);
    t.commit();
    return pages;
}

} // namespace tolva::masters
