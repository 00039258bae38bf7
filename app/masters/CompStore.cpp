/*
 * Keeps the company record in M_Comp. load reads the first row, if there is one. check tests the
 * input fields in a fixed order and returns the first failure, with its two-line message and the
 * name of the widget to fix. save writes the values inside one transaction: it updates all rows,
 * and inserts one only when the update changed none.
 */
#include "masters/CompStore.h"

#include "common/Database.h"

namespace tolva::masters {

namespace {

// Joins the two UTF-8 texts through MasterChecks::twoLines, giving the cause first and then what
// to do.
QString message(const char *first, const char *second)
{
    return MasterChecks::twoLines(QString::fromUtf8(first), QString::fromUtf8(second));
}

} // namespace

std::optional<QVariantMap> CompStore::load()
{
    db().connect();
    const RowSet rows = db().select(BoundSql(QStringLiteral("SELECT * FROM M_Comp LIMIT 1")));
    // An empty table gives no record at all, not an empty map.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.row(0).toMap();
}

CheckFailure CompStore::check(const CompInput &in)
{
    // The checks stop at the first failure, so only one message and one widget come back. An
    // all-empty input reports the company name.
    if (in.compName.trimmed().isEmpty())
        return {message("会社・店舗名が指定されていません。", "会社・店舗名を指定してください。"),
            QStringLiteral("Txt_CompName"), {}};
    if (in.compNameKana.trimmed().isEmpty())
        return {message("会社・店舗名(ｶﾅ)が指定されていません。", "会社・店舗名(ｶﾅ)を指定してください。"),
            QStringLiteral("Txt_CompNameKana"), {}};
    const QString zip = in.zipCD.trimmed();
    if (zip.isEmpty())
        return {message("郵便番号が指定されていません。", "郵便番号を指定してください。"),
            QStringLiteral("Txt_ZipCD"), {}};
    // The zip code is trimmed before its form is checked, so spaces around it do not fail it.
    if (!MasterChecks::zipCodeValid(zip))
        return {message("郵便番号が正しくありません。", "郵便番号を正しく入力してください。"),
            QStringLiteral("Txt_ZipCD"), {}};
    // The prefecture and the city are tested untrimmed.
    if (in.todo.isEmpty())
        return {message("都道府県が指定されていません。", "都道府県を指定してください。"),
            QStringLiteral("cbo_todo"), {}};
    if (in.shiku.isEmpty())
        return {message("市区町村が指定されていません。", "市区町村を指定してください。"),
            QStringLiteral("cbo_Shiku"), {}};
    if (in.address.trimmed().isEmpty())
        return {message("住所・番地以下が入力されていません。", "住所・番地以下を入力してください。"),
            QStringLiteral("Txt_Address"), {}};
    const QString mail = in.emailPc.trimmed();
    // An empty e-mail address passes; only one that is given must be valid.
    if (!mail.isEmpty() && !MasterChecks::mailValid(mail))
        return {message("メールアドレスが正しくありません。", "メールアドレスを正しく入力してください。"),
            QStringLiteral("Txt_EMAIL_PC"), {}};
    // An empty CheckFailure means every check passed.
    return {};
}

void CompStore::save(const CompInput &in)
{
    const auto c = [](const QString &t) { return QVariant(MasterChecks::cleaned(t)); };
    // The e-mail and web addresses keep their "'" (a "’" there reaches nothing).
    const auto address = [](const QString &t) {
        const QString a = t.trimmed();
        // A null text becomes an empty string before it is bound.
        return QVariant(a.isNull() ? QString(QLatin1String("")) : a);
    };
    // Every column but Keido, in the order of the UPDATE.
    const QVariantList values {c(in.compName), c(in.compNameKana), c(in.post), c(in.zipCD), in.todo, in.shiku,
        c(in.address), c(in.telNo1), c(in.telNo2), c(in.freeNo), c(in.faxNo), address(in.emailPc),
        address(in.url), c(in.other), c(in.memo), c(in.chagName), c(in.dbTitle), c(in.freeItem)};
    db().connect();
    Transaction t;
    // The UPDATE has no WHERE, so it changes every row. The 18th value, in.freeItem, binds to Ido
    // here and in the INSERT.
    const int changed = db().exec(BoundSql(
        QStringLiteral(
            "UPDATE M_Comp SET CompName = ?, CompNameKana = ?, Post = ?, ZipCD = ?, Todo = ?, "
            "Shiku = ?, Address = ?, TelNo_1 = ?, TelNo_2 = ?, Free_No = ?, Fax_No = ?, EMAIL_PC = ?, "
            "URL = ?, Other = ?, Memo = ?, ChagName = ?, DBTitle = ?, initFlg = 1, Ido = ?"),
        values));
    // No row was changed, so the table was empty; the same 18 values are inserted with initFlg 1.
    if (changed == 0) {
        db().exec(
            BoundSql(QStringLiteral(
                         "INSERT INTO M_Comp (CompName, CompNameKana, Post, ZipCD, Todo, Shiku, Address, "
                         "TelNo_1, TelNo_2, Free_No, Fax_No, EMAIL_PC, URL, Other, Memo, ChagName, DBTitle, "
                         "Ido, initFlg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                values));
    }
    // Both statements are committed together here.
    t.commit();
}

} // namespace tolva::masters
