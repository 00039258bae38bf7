/*
 * Reads the shared master records through the one connection that run opens, with one SELECT each.
 * The list readers share readList, which fills one record per row through a per-table lambda,
 * gives one blank record for an empty result and wraps any exception in ReaderError with the
 * operation title. The numeric helpers turn column values into bounded integers and throw on text
 * that is no number or that overflows. dateText normalizes the stored dates of M_Chag, and
 * COALESCE in most SELECTs turns NULL into empty text or 0.
 */
#include "common/MasterReaders.h"

#include "common/Database.h"
#include "common/ErrorText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tolva {

namespace {

// The caption used when the Ido column holds only blanks. readCompInfo's SQL uses the same words
// as the default for a NULL Ido.
const QString kFreeItem = QStringLiteral("フリー項目");

// Every helper error leaves here as std::runtime_error, and readList and the record readers
// rethrow it as ReaderError.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// A name read without a NULL default: NULL cannot become text.
QString requiredText(const RowSet &rs, int i, const QString &column)
{
    // Columns read through requiredText have no COALESCE in their SELECT, so a NULL there throws
    // instead of becoming an empty name.
    if (rs.isNull(i, column))
        fail(QStringLiteral("Null の使い方が不正です。"));
    return rs.value(i, column).toString();
}

qlonglong wholeNumber(const QVariant &v)
{
    bool ok = false;
    // Integer text is tried first. Text such as "12.6" fails toLongLong, is read as a double and
    // is rounded to 13.
    const QString text = v.toString().trimmed();
    qlonglong n = text.toLongLong(&ok);
    if (!ok) {
        const double d = text.toDouble(&ok);
        if (!ok || std::isnan(d))
            fail(QStringLiteral("型が一致しません。"));
        // Checked before rounding: converting a value outside 64 bits is undefined.
        if (!(std::fabs(d) < 9.2e18))
            fail(QStringLiteral("オーバーフローしました。"));
        n = qRound64(d);
    }
    return n;
}

template <typename Int>
Int toInt(const QVariant &v)
{
    const qlonglong n = wholeNumber(v);
    // Narrows the value to the target width: for std::int16_t, 40000 passes wholeNumber but fails
    // here.
    if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max())
        fail(QStringLiteral("オーバーフローしました。"));
    return static_cast<Int>(n);
}

// Dates of M_Chag are stored as text; the list carries them as "yyyy/mm/dd".
QString dateText(const QString &stored)
{
    // Empty stays empty, so a date that COALESCE turned from NULL to '' shows as blank.
    if (stored.isEmpty())
        return {};
    const QString s = stored.trimmed();
    // Date-only forms are tried first. A one-digit month and day fail the zero-padded form, match
    // "yyyy/M/d" and come back zero-padded.
    for (const char *form : {"yyyy/MM/dd", "yyyy/M/d", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(form));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy/MM/dd"));
    }
    // For stored values that carry a time, only the date part is kept.
    for (const char *form : {"yyyy/MM/dd HH:mm:ss", "yyyy/M/d H:mm:ss", "yyyy/MM/dd HH:mm",
             "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(form));
        if (dt.isValid())
            return dt.date().toString(QStringLiteral("yyyy/MM/dd"));
    }
    return stored; // not a date: kept as stored rather than lost
}

RowSet run(const QString &sql)
{
    // Every reader goes through run, so connect is called before each SELECT.
    db().connect();
    return db().select(BoundSql(sql));
}

template <typename T, typename Fill>
MasterList<T> readList(const QString &title, const QString &sql, Fill fill)
{
    try {
        const RowSet rs = run(sql);
        QList<T> items;
        // An empty table still yields a list with count 1 holding a default-built record, so index
        // [1] stays valid.
        if (rs.isEmpty()) {
            items.append(T {});
        } else {
            items.reserve(rs.count());
            for (int i = 0; i < rs.count(); ++i) {
                // The record is value-initialized, so numeric fields the fill lambda does not set
                // stay zero.
                T rec {};
                fill(rec, rs, i);
                items.append(rec);
            }
        }
        return MasterList<T>(std::move(items));
    } catch (...) {
        // Any exception, whether from the connection, the SELECT or a fill helper, is kept whole
        // inside ReaderError together with the operation's title.
        throw ReaderError(title, std::current_exception());
    }
}

} // namespace

CompInfo readCompInfo()
{
    // Other and Memo are the only columns selected without COALESCE. Every alias ends in "1" and
    // is read by that name below.
    const QString sql = QStringLiteral(
        "SELECT COALESCE(CompName,'') AS CompName1,COALESCE(CompNameKana,'') AS CompNameKana1,"
        "COALESCE(Post,'') AS Post1,COALESCE(ZipCD,'') AS ZipCD1,COALESCE(Todo,'') AS Todo1,"
        "COALESCE(Shiku,'') AS Shiku1,COALESCE(Address,'') AS Address1,"
        "COALESCE(Ido,'フリー項目') AS Ido1,COALESCE(Keido,'') AS Keido1,"
        "COALESCE(TelNo_1,'') AS TelNo_11,COALESCE(TelNo_2,'') AS TelNo_21,"
        "COALESCE(Free_No,'') AS Free_No1,COALESCE(Fax_No,'') AS Fax_No1,"
        "COALESCE(EMAIL_PC,'') AS EMAIL_PC1,COALESCE(URL,'') AS URL1,Other AS Other1,"
        "COALESCE(ChagName,'') AS ChagName1,Memo AS Memo1,COALESCE(initFlg,0) AS initFlg1,"
        "COALESCE(DBTitle,'') AS DBTitle1 FROM M_Comp");
    try {
        const RowSet rs = run(sql);
        CompInfo c;
        // With no row, the result is an all-empty record with initFlg 0 and empty FreeItemName and
        // TitleSuffix.
        if (rs.isEmpty())
            return c;
        // Only row 0 is read, and any further rows of M_Comp are ignored.
        auto t = [&](const char *alias) { return rs.text(0, QString::fromLatin1(alias)); };
        c.CompName = t("CompName1");
        c.CompNameKana = t("CompNameKana1");
        c.Post = t("Post1");
        c.ZipCD = t("ZipCD1");
        c.Todo = t("Todo1");
        c.Shiku = t("Shiku1");
        c.Address = t("Address1");
        c.TelNo_1 = t("TelNo_11");
        c.TelNo_2 = t("TelNo_21");
        c.Free_No = t("Free_No1");
        c.Fax_No = t("Fax_No1");
        c.EMAIL_PC = t("EMAIL_PC1");
        c.URL = t("URL1");
        c.Other = t("Other1");
        c.Memo = t("Memo1");
        c.Ido = t("Ido1");
        c.Keido = t("Keido1");
        c.ChagName = t("ChagName1");
        c.initFlg = toInt<std::int16_t>(rs.value(0, QStringLiteral("initFlg1")));
        // Only half-width blanks count as blank, as in every trim of the program.
        c.FreeItemName = c.Ido.count(QLatin1Char(' ')) == c.Ido.size() ? kFreeItem : c.Ido;
        const QString title = t("DBTitle1");
        // A DBTitle of "Test" gives " (Test)". An empty title gives no suffix, so window captions
        // stay plain.
        c.TitleSuffix = title.isEmpty() ? QString() : QStringLiteral(" (") + title + QLatin1Char(')');
        return c;
    } catch (...) {
        throw ReaderError(QStringLiteral("自社情報の取得"), std::current_exception());
    }
}

MstVer readMstVer()
{
    // Only the first row of the view is read, and each version is coalesced to empty text.
    const QString sql
        = QStringLiteral("SELECT COALESCE(Gyo_D_Ver,'') AS Gyo_D_Ver1,COALESCE(Gyo_C_Ver,'') AS Gyo_C_Ver1,"
                         "COALESCE(Gyo_S_Ver,'') AS Gyo_S_Ver1,COALESCE(Todo_Ver,'') AS Todo_Ver1,"
                         "COALESCE(Shiku_Ver,'') AS Shiku_Ver1 FROM V_Mst_Ver");
    try {
        const RowSet rs = run(sql);
        MstVer v;
        if (rs.isEmpty())
            return v;
        v.Gyo_D_Ver = rs.text(0, QStringLiteral("Gyo_D_Ver1"));
        v.Gyo_C_Ver = rs.text(0, QStringLiteral("Gyo_C_Ver1"));
        v.Gyo_S_Ver = rs.text(0, QStringLiteral("Gyo_S_Ver1"));
        v.Todo_Ver = rs.text(0, QStringLiteral("Todo_Ver1"));
        v.Shiku_Ver = rs.text(0, QStringLiteral("Shiku_Ver1"));
        return v;
    } catch (...) {
        throw ReaderError(QStringLiteral("Ver情報の取得"), std::current_exception());
    }
}

MasterList<GyoDaiRec> readGyoDaiList()
{
    return readList<GyoDaiRec>(QStringLiteral("業種マスタ大分類の取得"),
        QStringLiteral("SELECT GyoDaiName FROM QRX_SUB_GDD"), [](GyoDaiRec &r, const RowSet &rs, int i) {
            // No is the 1-based position in query order, so row i gets i + 1.
            r.No = i + 1;
            r.GyoDaiName = requiredText(rs, i, QStringLiteral("GyoDaiName"));
        });
}

MasterList<GyoChuRec> readGyoChuList()
{
    return readList<GyoChuRec>(QStringLiteral("業種マスタ中分類の取得"),
        QStringLiteral("SELECT GyoDaiName,GyoChuName FROM QRX_SUB_GCD"),
        [](GyoChuRec &r, const RowSet &rs, int i) {
            r.No = i + 1;
            r.GyoDaiName = requiredText(rs, i, QStringLiteral("GyoDaiName"));
            r.GyoChuName = requiredText(rs, i, QStringLiteral("GyoChuName"));
        });
}

MasterList<GyoRec> readGyoList()
{
    // Sorted by GyoCD. Unlike the two lists above, every column here is coalesced, so NULLs read
    // as empty.
    return readList<GyoRec>(QStringLiteral("業種マスタの取得"),
        QStringLiteral("SELECT COALESCE(GyoDaiName,'') AS GyoDaiNameA,"
                       "COALESCE(GyoChuName,'') AS GyoChuNameA,"
                       "COALESCE(GyoShoName,'') AS GyoShoNameA,COALESCE(GyoCD,'') AS GyoCDA "
                       "FROM QRX_SUB_GSD ORDER BY GyoCD"),
        [](GyoRec &r, const RowSet &rs, int i) {
            r.GyoCD = rs.text(i, QStringLiteral("GyoCDA"));
            r.GyoDaiName = rs.text(i, QStringLiteral("GyoDaiNameA"));
            r.GyoChuName = rs.text(i, QStringLiteral("GyoChuNameA"));
            r.GyoShoName = rs.text(i, QStringLiteral("GyoShoNameA"));
        });
}

MasterList<UsedGyoChuRec> readUsedGyoChuList()
{
    // Keeps only middle classes that are in use, meaning those named in GyoDai of T_CUST_MAIN rows
    // with no DelDate. GROUP BY makes each name appear once.
    return readList<UsedGyoChuRec>(QStringLiteral("業種マスタの取得(SR)"),
        QStringLiteral("SELECT COALESCE(GyoChuName,'') AS GyoChuName1 FROM QRX_SUB_GCD "
                       "WHERE GyoChuName IN (SELECT GyoDai FROM T_CUST_MAIN "
                       "WHERE DelDate IS NULL GROUP BY GyoDai) GROUP BY GyoChuName"),
        [](UsedGyoChuRec &r, const RowSet &rs, int i) {
            r.No = i + 1;
            r.GyoChuName = rs.text(i, QStringLiteral("GyoChuName1"));
        });
}

MasterList<TodoRec> readTodoList()
{
    return readList<TodoRec>(QStringLiteral("都道府県マスタの取得"),
        QStringLiteral("SELECT COALESCE(TodoCD,'') AS TodoCD1,COALESCE(TodoName,'') AS TodoName1 "
                       "FROM QRX_SUB_TOD ORDER BY TodoCD"),
        [](TodoRec &r, const RowSet &rs, int i) {
            r.TodoCD = rs.text(i, QStringLiteral("TodoCD1"));
            r.TodoName = rs.text(i, QStringLiteral("TodoName1"));
        });
}

MasterList<ShikuRec> readShikuList()
{
    return readList<ShikuRec>(QStringLiteral("市区町村マスタの取得"),
        QStringLiteral("SELECT COALESCE(TodoCD,'') AS TodoCD1,COALESCE(TodoName,'') AS TodoName1,"
                       "COALESCE(ShikuCD,'') AS ShikuCD1,COALESCE(ShikuName,'') AS ShikuName1 "
                       "FROM QRX_SUB_CID ORDER BY ShikuCD"),
        [](ShikuRec &r, const RowSet &rs, int i) {
            r.TodoCD = rs.text(i, QStringLiteral("TodoCD1"));
            r.TodoName = rs.text(i, QStringLiteral("TodoName1"));
            r.ShikuCD = rs.text(i, QStringLiteral("ShikuCD1"));
            r.ShikuName = rs.text(i, QStringLiteral("ShikuName1"));
        });
}

MasterList<ChagRec> readChagList()
{
    return readList<ChagRec>(QStringLiteral("担当者マスタの取得"),
        QStringLiteral("SELECT COALESCE(ChagCD,0) AS ChagCD1,"
                       "COALESCE(ChagName_Kanji,'') AS ChagName_Kanji1,"
                       "COALESCE(DelDate,'') AS DelDate1,COALESCE(InDate,'') AS InDate1,"
                       "COALESCE(OutDate,'') AS OutDate1 FROM M_Chag ORDER BY ChagCD"),
        [](ChagRec &r, const RowSet &rs, int i) {
            // ChagCD must fit in 32 bits. A NULL reads as 0 through COALESCE, and a fractional
            // value is rounded.
            r.ChagCD = toInt<std::int32_t>(rs.value(i, QStringLiteral("ChagCD1")));
            r.ChagName_Kanji = rs.text(i, QStringLiteral("ChagName_Kanji1"));
            // Each of the three dates becomes "yyyy/MM/dd" through dateText, or stays as stored
            // when no form fits.
            r.DelDate = dateText(rs.text(i, QStringLiteral("DelDate1")));
            r.InDate = dateText(rs.text(i, QStringLiteral("InDate1")));
            r.OutDate = dateText(rs.text(i, QStringLiteral("OutDate1")));
        });
}

} // namespace tolva
