/*
 * Checks the records of a customer import file in one of two column layouts and turns each into a
 * 26-cell preview row, with its verdict and messages in cell 1. `checkNew` takes the values in the
 * form they will be stored. `checkOld` converts coded values into labels, narrows full-width text,
 * and splits one address field using the postal-code look-up. Each instance counts its NG and
 * warning rows across calls. `markTooManyItems` changes those counts after a row has been checked,
 * and `summary` reads them to build the count text, the message and whether the commit may
 * proceed.
 */
#include "maintenance/ImportChecks.h"

#include "common/MasterCache.h"
#include "common/TextWidth.h"
#include "maintenance/ImportAddress.h"

#include <QDate>

namespace tolva {

namespace {

// Linear scan of the cached prefecture list, comparing with exact string equality.
bool todoListed(const QString &name)
{
    for (const auto &t : masterCache().todoList)
        if (t.TodoName == name)
            return true;
    return false;
}

// A city counts only when it is listed under this same prefecture, so the same city name under a
// different prefecture fails.
bool shikuListed(const QString &todo, const QString &shiku)
{
    for (const auto &s : masterCache().shikuList)
        if (s.TodoName == todo && s.ShikuName == shiku)
            return true;
    return false;
}

bool gyoChuListed(const QString &name)
{
    for (const auto &g : masterCache().gyoChuList)
        if (g.GyoChuName == name)
            return true;
    return false;
}

QString freeItemMessage()
{
    return QStringLiteral("[") + masterCache().freeItemLabel + QStringLiteral(" 文字数オーバー] ");
}

// Phones and FAX: a length check first, then the digits check.
void checkPhone(const QString &shown, const QString &raw, const QString &name, QString &ng)
{
    // Emptiness is judged on the raw text, but length and digits on the shown text, which the old
    // layout has already narrowed.
    if (raw.isEmpty())
        return;
    if (shown.size() > 20)
        ng += QStringLiteral("[") + name + QStringLiteral("文字数オーバー] ");
    else if (!ImportChecks::isNumeric(shown, QLatin1Char('-')))
        ng += QStringLiteral("[") + name + QStringLiteral("エラー] ");
}

void checkBirthday(const QString &b, QString &ng)
{
    if (b.isEmpty())
        return;
    // Only the first failing check is reported: the length check runs first, then the
    // digits-and-slash check, then the calendar check.
    if (b.size() > 10)
        ng += QStringLiteral("[誕生日文字数オーバー] ");
    else if (!ImportChecks::isNumeric(b, QLatin1Char('/')))
        ng += QStringLiteral("[誕生日書式エラー] ");
    else if (!ImportChecks::isDate(b))
        ng += QStringLiteral("[誕生日日付エラー] ");
}

// Any value other than ○ or × is shown empty, and no error is raised for it.
QString flagShown(const QString &f)
{
    return f == QStringLiteral("○") || f == QStringLiteral("×") ? f : QString();
}

// An NG message outranks a warning, so a row with both shows only its errors. The cells are taken
// by value, and cell 1 is always overwritten.
ImportRow finish(QStringList cells, const QString &ng, const QString &warn, const QString &okText)
{
    ImportRow row;
    if (!ng.isEmpty()) {
        row.verdict = ImportRow::Verdict::Ng;
        cells[1] = QStringLiteral("エラーあり ") + ng;
    } else if (!warn.isEmpty()) {
        row.verdict = ImportRow::Verdict::Warning;
        cells[1] = QStringLiteral("警告:") + warn;
    } else {
        cells[1] = okText;
    }
    row.cells = cells;
    return row;
}

} // namespace

// Takes a copy so that removing characters leaves the caller's text as it was. "03-1234-5678" with
// '-' becomes "0312345678" and passes, while "--" becomes empty and fails.
bool ImportChecks::isNumeric(QString text, QChar removed)
{
    text.remove(removed);
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 0xFF10 && u <= 0xFF19)))
            return false;
    }
    return true;
}

// Narrowed first, so full-width digits and slashes are accepted. Month 2 with day 30 gives an
// invalid `QDate` and fails, and a two-digit year fails the length test.
bool ImportChecks::isDate(const QString &text)
{
    const QString narrow = TextWidth::narrow(text);
    const QStringList parts = narrow.split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.at(0).size() != 4 || parts.at(1).isEmpty() || parts.at(2).isEmpty())
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate d(parts.at(0).toInt(&ok1), parts.at(1).toInt(&ok2), parts.at(2).toInt(&ok3));
    return ok1 && ok2 && ok3 && d.isValid();
}

// "1234567" and "12-34567" both become "123-4567". Any other length is returned exactly as given.
QString ImportChecks::zipShown(const QString &zip)
{
    if (zip.isEmpty())
        return {};
    QString bare = zip;
    bare.remove(QLatin1Char('-'));
    if (bare.size() == 7)
        return bare.left(3) + QLatin1Char('-') + bare.right(4);
    return zip;
}

// Short records are padded to 25 items so that `F` can read any column. `F` is 1-based, so `F(k)`
// is file column k, while cell 1 stays free for the verdict.
ImportRow ImportChecks::checkNew(const QStringList &f0, int rowCounter)
{
    QStringList f = f0;
    while (f.size() < 25)
        f << QString();
    const auto F = [&](int k) { return f.at(k - 1); };
    QStringList c(26);
    QString ng;
    c[0] = QString::number(rowCounter + 1);
    // An unknown class or type is shown empty rather than raised as an error. The commit then
    // stores a non-"顧客" class as 1 and a non-"企業" type as 1.
    c[2] = F(2) == QStringLiteral("顧客") || F(2) == QStringLiteral("未顧客") ? F(2) : QString();
    c[3] = F(3) == QStringLiteral("企業") || F(3) == QStringLiteral("個人") ? F(3) : QString();
    const bool company = F(3) == QStringLiteral("企業");
    c[4] = F(4);
    if (F(4).size() > 50)
        ng += QStringLiteral("[名前・会社名カナ文字数オーバー] ");
    c[5] = F(5);
    if (F(5).isEmpty())
        ng += QStringLiteral("[名前・会社名未設定] ");
    else if (F(5).size() > 50)
        ng += QStringLiteral("[名前・会社名文字数オーバー] ");
    // Department and contact are read and checked only for companies; an individual's cells 6 and
    // 7 stay empty.
    if (company) {
        c[6] = F(6);
        if (F(6).size() > 50)
            ng += QStringLiteral("[部署文字数オーバー] ");
        c[7] = F(7);
        if (F(7).size() > 20)
            ng += QStringLiteral("[担当者文字数オーバー] ");
    }
    // Unlike the old layout, this code is not narrowed, so full-width digits still count toward
    // the 7 characters once dashes are removed.
    c[8] = zipShown(F(8));
    {
        QString bare = F(8);
        bare.remove(QLatin1Char('-'));
        if (bare.size() != 7 && !F(8).isEmpty())
            ng += QStringLiteral("[郵便番号エラー] ");
    }
    c[9] = F(9);
    if (!F(9).isEmpty()) {
        if (F(9).size() > 4)
            ng += QStringLiteral("[都道府県文字数オーバー] ");
        else if (!todoListed(F(9)))
            ng += QStringLiteral("[都道府県表記エラー] ");
    }
    c[10] = F(10);
    // The city is checked together with the prefecture from column 9.
    if (!F(10).isEmpty() && !shikuListed(F(9), F(10)))
        ng += QStringLiteral("[市区町村表記エラー] ");
    c[11] = F(11);
    if (F(11).size() > 100)
        ng += QStringLiteral("[町大字、番地文字数オーバー] ");
    c[12] = F(12);
    if (F(12).size() > 100)
        ng += QStringLiteral("[ビル名など文字数オーバー] ");
    c[13] = F(13);
    checkPhone(F(13), F(13), QStringLiteral("電話番号(1)"), ng);
    c[14] = F(14);
    checkPhone(F(14), F(14), QStringLiteral("電話番号(2)"), ng);
    c[15] = F(15);
    if (F(15).size() > 100)
        ng += QStringLiteral("[メールアドレス文字数オーバー] ");
    c[16] = F(16);
    checkPhone(F(16), F(16), QStringLiteral("FAX番号"), ng);
    c[17] = F(17);
    if (F(17).size() > 100)
        ng += QStringLiteral("[ホームページ文字数オーバー] ");
    c[18] = F(18);
    if (!F(18).isEmpty()) {
        if (F(18).size() > 250)
            ng += QStringLiteral("[業種文字数オーバー] ");
        else if (!gyoChuListed(F(18)))
            ng += QStringLiteral("[業種表記エラー] ");
    }
    // Sex and birthday apply only to individuals. An unlisted sex is shown empty and also marked
    // NG.
    if (!company) {
        const QString s = F(19);
        const bool known = s.isEmpty() || s == QStringLiteral("男") || s == QStringLiteral("女")
            || s == QStringLiteral("不明");
        c[19] = known ? s : QString();
        if (!known)
            ng += QStringLiteral("[性別エラー] ");
        c[20] = F(20);
        checkBirthday(F(20), ng);
    }
    c[21] = flagShown(F(21));
    c[22] = flagShown(F(22));
    c[23] = flagShown(F(23));
    c[24] = F(24);
    if (F(24).size() > 200)
        ng += QStringLiteral("[備考文字数オーバー] ");
    c[25] = F(25);
    if (F(25).size() > 50)
        ng += freeItemMessage();

    // No warning text is passed, so a new-layout row is only ever OK or NG.
    ImportRow row = finish(c, ng, {}, QStringLiteral("チェックＯＫ"));
    if (row.verdict == ImportRow::Verdict::Ng)
        ++m_ng;
    return row;
}

// Pads to 17 items. `G` is 1-based, like `F` in `checkNew`.
ImportRow ImportChecks::checkOld(const QStringList &g0, int rowCounter)
{
    QStringList g = g0;
    while (g.size() < 17)
        g << QString();
    const auto G = [&](int k) { return g.at(k - 1); };
    QStringList c(26);
    QString ng;
    QString warn;
    c[0] = QString::number(rowCounter + 1);
    // Only "0" means 未顧客; any other value, including an empty one, becomes 顧客.
    c[2] = G(1) == QStringLiteral("0") ? QStringLiteral("未顧客") : QStringLiteral("顧客");
    c[3] = G(2) == QStringLiteral("1") ? QStringLiteral("個人") : QStringLiteral("企業");
    // Company fields are read when the type code is "0" or empty.
    const bool companyRaw = G(2) == QStringLiteral("0") || G(2).isEmpty();
    c[4] = G(3);
    if (G(3).size() > 50)
        ng += QStringLiteral("[名前・会社名カナ文字数オーバー] ");
    c[5] = G(4);
    if (G(4).isEmpty())
        ng += QStringLiteral("[名前・会社名未設定] ");
    else if (G(4).size() > 50)
        ng += QStringLiteral("[名前・会社名文字数オーバー] ");
    if (companyRaw) {
        c[6] = G(5);
        if (G(5).size() > 50)
            ng += QStringLiteral("[部署文字数オーバー] ");
        c[7] = G(6);
        if (G(6).size() > 20)
            ng += QStringLiteral("[担当者文字数オーバー] ");
    }
    // Postal code: full-width digits count once made narrow.
    const QString zipNarrow = TextWidth::narrow(G(7));
    {
        QString bare = zipNarrow;
        bare.remove(QLatin1Char('-'));
        if (G(7).isEmpty())
            c[8] = QString();
        else if (bare.size() == 7)
            c[8] = bare.left(3) + QLatin1Char('-') + bare.right(4);
        else
            c[8] = G(7);
        if (!G(7).isEmpty() && bare.size() != 7)
            ng += QStringLiteral("[郵便番号エラー] ");
    }

    // Address into prefecture, city, street and building.
    const QString z = c[8];
    QString a = G(8);
    QString p, city, r, b;
    if (a.isEmpty() && !z.isEmpty()) {
        Get_PostAddr(z, p, city, r);
    } else if (!a.isEmpty()) {
        if (!z.isEmpty()) {
            QString p0, c0, t0;
            Get_PostAddr(z, p0, c0, t0);
            p = p0;
            if (p0.isEmpty())
                warn += QStringLiteral("[郵便番号を確認してください(廃止)] ");
            Get_AddrHojo(a, p, city, r);
            if (city.isEmpty() && warn.isEmpty())
                warn += QStringLiteral("[市区名を確認してください(") + c0 + QStringLiteral(")] ");
            if (r.isEmpty())
                r = t0;
        } else {
            Get_AddrHojo(a, p, city, r);
            if (p.isEmpty()) {
                city.clear();
                r.clear();
            }
            if (city.isEmpty())
                r.clear();
        }
        // Falls back to the address as `Get_AddrHojo` left it, with the prefecture-and-city text
        // removed.
        if (r.isEmpty()) {
            r = a;
            if (!(p + city).isEmpty())
                r.remove(p + city);
        }
        // A 150-character rest becomes 90 characters of street and 60 of building. `mid(90, 100)`
        // keeps at most 100, so characters past position 190 are not kept.
        if (r.size() > 100) {
            b = r.mid(90, 100);
            r = r.left(90);
        }
    }
    c[9] = p;
    c[10] = city;
    c[11] = r;
    c[12] = b;

    // Phones and FAX are stored narrowed, so full-width digits pass `isNumeric` and are stored as
    // ASCII.
    const QString t1 = TextWidth::narrow(G(9));
    c[13] = t1;
    checkPhone(t1, G(9), QStringLiteral("電話番号(1)"), ng);
    const QString t2 = TextWidth::narrow(G(10));
    c[14] = t2;
    checkPhone(t2, G(10), QStringLiteral("電話番号(2)"), ng);
    c[15] = TextWidth::narrow(G(11));
    if (G(11).size() > 100)
        ng += QStringLiteral("[メールアドレス文字数オーバー] ");
    const QString fax = TextWidth::narrow(G(12));
    c[16] = fax;
    checkPhone(fax, G(12), QStringLiteral("FAX番号"), ng);
    c[17] = TextWidth::narrow(G(13));
    if (G(13).size() > 100)
        ng += QStringLiteral("[ホームページ文字数オーバー] ");
    // The old layout has no industry column.
    c[18] = QString();
    if (!companyRaw) {
        const QString s = G(14);
        // Codes "0", "1" and "2" map to the three labels. An empty code gives an empty cell with
        // no error, and any other code is marked NG.
        c[19] = s == QStringLiteral("0") ? QStringLiteral("男")
            : s == QStringLiteral("1")   ? QStringLiteral("女")
            : s == QStringLiteral("2")   ? QStringLiteral("不明")
                                         : QString();
        if (!s.isEmpty() && c[19].isEmpty())
            ng += QStringLiteral("[性別エラー] ");
        c[20] = G(15);
        checkBirthday(G(15), ng);
    }
    // The commit stores 1 only for "×", so every old-layout row gets 0 for all three flags.
    c[21] = c[22] = c[23] = QStringLiteral("0");
    c[24] = G(16);
    if (G(16).size() > 200)
        ng += QStringLiteral("[備考文字数オーバー] ");
    c[25] = G(17);
    if (G(17).size() > 50)
        ng += freeItemMessage();

    // Each row counts toward at most one counter, with NG taking precedence over a warning.
    ImportRow row = finish(c, ng, warn, QStringLiteral("データチェックＯＫ"));
    if (row.verdict == ImportRow::Verdict::Ng)
        ++m_ng;
    else if (row.verdict == ImportRow::Verdict::Warning)
        ++m_warn;
    return row;
}

// Must be given a row this instance has already checked and counted. A row that is already NG only
// gets the message appended, so it is not counted twice. A warning row is moved from the warning
// count to the NG count.
void ImportChecks::markTooManyItems(ImportRow &row)
{
    const QString message = QStringLiteral("[項目数オーバー] ");
    if (row.verdict == ImportRow::Verdict::Ng) {
        row.cells[1] += message;
        return;
    }
    if (row.verdict == ImportRow::Verdict::Warning)
        --m_warn;
    ++m_ng;
    row.verdict = ImportRow::Verdict::Ng;
    row.cells[1] = QStringLiteral("エラーあり ") + message;
}

// Any NG blocks the commit. Warnings alone still allow it, and only a clean run shows its message
// in blue.
ImportSummary ImportChecks::summary(int rows) const
{
    ImportSummary s;
    const QString n = QString::number(rows);
    if (m_ng > 0) {
        s.countText = n + QStringLiteral("件(NG数 ") + QString::number(m_ng) + QStringLiteral("件)");
        s.infoText = QStringLiteral("顧客情報インポートファイル内でデータチェックエラーがあります。");
    } else if (m_warn > 0) {
        s.countText = n + QStringLiteral("件(警告:") + QString::number(m_warn) + QStringLiteral("件)");
        s.infoText = QStringLiteral("インポートできますが、警告があります。内容を確認して「顧客情報データベー"
                                    "スに追加する」ボタンでデータベースに追加してください。");
        s.canCommit = true;
    } else {
        s.countText = n + QStringLiteral("件");
        s.infoText = QStringLiteral("読み込みが完了しました。内容を確認して「顧客情報データベースに追加する」"
                                    "ボタンでデータベースに追加してください。");
        s.infoBlue = true;
        s.canCommit = true;
    }
    return s;
}

} // namespace tolva
