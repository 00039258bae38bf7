#include "maintenance/ImportFile.h"

#include "common/Cp932Codec.h"
#include "common/TextConv.h"

namespace tolva {

namespace {

struct Item
{
    QString text;
    bool endsLine = false;
};

// The closing quote of a quoted item whose opening quote is at open: a doubled quote inside
// stands for one quote (as the export writes it); -1 when the text ends first.
qsizetype closingQuote(const QString &text, qsizetype open)
{
    qsizetype at = open + 1;
    for (;;) {
        at = text.indexOf(QLatin1Char('"'), at);
        if (at < 0 || at + 1 >= text.size() || text.at(at + 1) != QLatin1Char('"'))
            return at;
        at += 2;
    }
}

// Splits the records part into items: an item ends at a comma or a line end (CR LF, CR or LF);
// one that starts with a double quote runs to its closing quote first.
QList<Item> splitItems(const QString &text, qsizetype pos)
{
    QList<Item> items;
    const qsizetype n = text.size();
    while (pos < n) {
        Item item;
        if (text.at(pos) == QLatin1Char('"')) {
            const qsizetype close = closingQuote(text, pos);
            const qsizetype end = close < 0 ? n : close;
            item.text = text.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
        }
        while (pos < n) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                break;
            item.text += c;
            ++pos;
        }
        if (pos >= n) {
            item.endsLine = true;
        } else if (text.at(pos) == QLatin1Char(',')) {
            ++pos;
            if (pos >= n) { // a trailing comma leaves one more empty item
                items.append(item);
                items.append(Item {QString(), true});
                break;
            }
        } else {
            if (text.at(pos) == QLatin1Char('\r') && pos + 1 < n && text.at(pos + 1) == QLatin1Char('\n'))
                ++pos;
            ++pos;
            item.endsLine = true;
        }
        items.append(item);
    }
    return items;
}

void checkTitles(const QStringList &titles, const QStringList &items, int &column, bool &matched)
{
    for (int k = 0; k < titles.size(); ++k) {
        if (k >= items.size() || items.at(k) != titles.at(k)) {
            matched = false;
            column = k + 1;
            return;
        }
    }
    matched = true;
}

} // namespace

const QStringList &importHeaderTitles()
{
    static const QStringList titles = {QStringLiteral("顧客番号"), QStringLiteral("区分"),
        QStringLiteral("種別"), QStringLiteral("名前・会社名カナ"), QStringLiteral("名前・会社名"),
        QStringLiteral("部署"), QStringLiteral("担当者"), QStringLiteral("郵便番号"),
        QStringLiteral("都道府県"), QStringLiteral("市区町村"), QStringLiteral("町大字、番地"),
        QStringLiteral("ビル名など"), QStringLiteral("電話番号(1)"), QStringLiteral("電話番号(2)"),
        QStringLiteral("メールアドレス"), QStringLiteral("FAX番号"), QStringLiteral("ホームページ"),
        QStringLiteral("業種"), QStringLiteral("性別"), QStringLiteral("誕生日"), QStringLiteral("ﾒｰﾙ送信"),
        QStringLiteral("FAX送信"), QStringLiteral("DM送付"), QStringLiteral("備考")};
    return titles;
}

const QStringList &importHeaderTitlesOld()
{
    static const QStringList titles = {QStringLiteral("区分"), QStringLiteral("種別"),
        QStringLiteral("名前・会社名カナ"), QStringLiteral("名前・会社名"), QStringLiteral("部署"),
        QStringLiteral("担当者"), QStringLiteral("郵便番号"), QStringLiteral("住所"),
        QStringLiteral("電話番号(1)"), QStringLiteral("電話番号(2)"), QStringLiteral("メールアドレス"),
        QStringLiteral("FAX番号"), QStringLiteral("ホームページ"), QStringLiteral("性別"),
        QStringLiteral("誕生日"), QStringLiteral("備考")};
    return titles;
}

void CheckImportHeader(const QStringList &items, int &column, bool &matched)
{
    checkTitles(importHeaderTitles(), items, column, matched);
}

void CheckImportHeaderOld(const QStringList &items, int &column, bool &matched)
{
    checkTitles(importHeaderTitlesOld(), items, column, matched);
}

ImportFile::ImportFile(const QByteArray &bytes) : m_text(Cp932Codec::toUnicode(bytes))
{
    qsizetype end = 0;
    while (end < m_text.size() && m_text.at(end) != QLatin1Char('\r') && m_text.at(end) != QLatin1Char('\n'))
        ++end;
    m_firstLine = m_text.left(end);
    m_bodyStart = end;
    if (end < m_text.size()) {
        m_bodyStart = end + 1;
        if (m_text.at(end) == QLatin1Char('\r') && m_bodyStart < m_text.size()
            && m_text.at(m_bodyStart) == QLatin1Char('\n'))
            ++m_bodyStart;
    }
    m_fieldCount = CsvItemCount(m_firstLine);
}

bool ImportFile::isKnownLayout() const
{
    return m_fieldCount == 16 || m_fieldCount == 17 || m_fieldCount == 24 || m_fieldCount == 25;
}

int ImportFile::headerMismatch() const
{
    const int titles = isNewLayout() ? 24 : 16;
    QStringList items;
    for (int k = 1; k <= titles; ++k)
        items << GetCsvItem(m_firstLine, QStringLiteral(","), k);
    int column = 0;
    bool matched = false;
    if (isNewLayout())
        CheckImportHeader(items, column, matched);
    else
        CheckImportHeaderOld(items, column, matched);
    return matched ? 0 : column;
}

ImportFile::Records ImportFile::records() const
{
    Records out;
    const QList<Item> items = splitItems(m_text, m_bodyStart);
    const int n = m_fieldCount;
    qsizetype i = 0;
    while (i < items.size()) {
        qsizetype lineEnd = i;
        bool blank = true;
        for (; lineEnd < items.size(); ++lineEnd) {
            if (!CsvItemClean(items.at(lineEnd).text).isEmpty())
                blank = false;
            if (items.at(lineEnd).endsLine)
                break;
        }
        if (blank) {
            i = lineEnd + 1;
            continue;
        }
        if (items.size() - i < n) {
            out.incomplete = true;
            break;
        }
        QStringList row;
        row.reserve(n);
        for (int k = 0; k < n; ++k)
            row << CsvItemClean(items.at(i + k).text);
        out.rows.append(row);
        i += n;
    }
    return out;
}

} // namespace tolva
