#include "maintenance/ImportFile.h"

#include "common/Cp932Codec.h"
#include "common/TextConv.h"

namespace tolva {

namespace {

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

// True when CsvItemClean makes the item empty: after its quotes are gone, nothing but blanks at
// both ends around CR, LF and the character of code 128.
bool cleansToEmpty(QStringView item)
{
    int stage = 0; // 0 leading blanks, 1 removed characters, 2 trailing blanks
    for (const QChar c : item) {
        const char16_t u = c.unicode();
        if (u == u'"')
            continue;
        if (u == u' ') {
            if (stage == 1)
                stage = 2;
        } else if (u == u'\r' || u == u'\n' || u == 0x0080) {
            if (stage == 2)
                return false; // a blank between them stays
            stage = 1;
        } else {
            return false;
        }
    }
    return true;
}

// Reads the records part item by item, without keeping what it has read. An item ends at a comma
// or a line end (CR LF, CR or LF); one that starts with a double quote runs to its closing quote
// first. Items are given as they stand in the text, quotes included: cleaning removes them.
class ItemReader
{
public:
    ItemReader(const QString &text, qsizetype pos, const ImportFile::Progress *progress = nullptr)
        : m_text(&text), m_pos(pos), m_progress(progress && *progress ? progress : nullptr)
    { }

    bool atEnd() const { return m_pos >= m_text->size() && !m_emptyLast; }

    // The next item; endsLine: a line end or the end of the text follows it.
    QStringView next(bool &endsLine)
    {
        const QString &t = *m_text;
        const qsizetype n = t.size();
        endsLine = false;
        if (m_emptyLast) { // a trailing comma leaves one more empty item
            m_emptyLast = false;
            endsLine = true;
            return {};
        }
        const qsizetype start = m_pos;
        if (m_pos < n && t.at(m_pos) == QLatin1Char('"')) {
            const qsizetype close = closingQuote(t, m_pos);
            m_pos = close < 0 ? n : close + 1;
        }
        while (m_pos < n) {
            const QChar c = t.at(m_pos);
            if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                break;
            ++m_pos;
        }
        if (m_progress && m_pos >= m_nextReport) {
            m_nextReport = m_pos + kReportStep;
            (*m_progress)(m_pos, n);
        }
        const QStringView item = QStringView(t).mid(start, m_pos - start);
        if (m_pos >= n) {
            endsLine = true;
        } else if (t.at(m_pos) == QLatin1Char(',')) {
            ++m_pos;
            m_emptyLast = m_pos >= n;
        } else {
            if (t.at(m_pos) == QLatin1Char('\r') && m_pos + 1 < n && t.at(m_pos + 1) == QLatin1Char('\n'))
                ++m_pos;
            ++m_pos;
            endsLine = true;
        }
        return item;
    }

    void skipLine()
    {
        bool endsLine = false;
        while (!atEnd() && !endsLine)
            next(endsLine);
    }

    // True when every item up to the line end cleans to nothing.
    bool restOfLineBlank() const
    {
        ItemReader ahead = *this;
        bool endsLine = false;
        while (!ahead.atEnd() && !endsLine)
            if (!cleansToEmpty(ahead.next(endsLine)))
                return false;
        return true;
    }

private:
    static constexpr qsizetype kReportStep = 1 << 20;
    const QString *m_text;
    qsizetype m_pos;
    const ImportFile::Progress *m_progress;
    qsizetype m_nextReport = 0;
    bool m_emptyLast = false;
};

// No layout holds more items than this; a line that goes on past it is known bad.
constexpr int kMostItems = 25;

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

    m_bodyStart = end;
    if (end < m_text.size()) {
        m_bodyStart = end + 1;
        if (m_text.at(end) == QLatin1Char('\r') && m_bodyStart < m_text.size()
            && m_text.at(m_bodyStart) == QLatin1Char('\n'))
            ++m_bodyStart;
    }
    m_fieldCount = CsvItemCount(QStringView(m_text).left(end));
    // Only a header of a known layout is looked at further; a long line of another is not copied.
    if (isKnownLayout())
        m_firstLine = m_text.left(end);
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

ImportFile::Records ImportFile::records(const Progress &progress) const
{
    Records out;
    const int n = m_fieldCount;
    ItemReader in(m_text, m_bodyStart, &progress);
    QList<QStringView> pending; // the record being read
    // A record complete before its line ended. A flag, not std::optional: GCC at -O3 takes the
    // optional's list for uninitialised when it is destroyed.
    QStringList held;
    bool holding = false;
    int lineItems = 0; // items of the current line so far
    const auto cleaned = [n](const QList<QStringView> &items) {
        QStringList row;
        row.reserve(n);
        for (const QStringView item : items)
            row << CsvItemClean(item.toString());
        while (row.size() < n)
            row << QString();
        return row;
    };
    const auto flushHeld = [&] {
        if (holding)
            out.rows.append(std::move(held));
        held = {};
        holding = false;
    };
    for (;;) {
        if (pending.isEmpty()) {
            if (in.atEnd())
                break;
            // Where a record would start, a line that holds nothing but blanks or commas is
            // passed over.
            if (in.restOfLineBlank()) {
                in.skipLine();
                flushHeld();
                lineItems = 0;
                continue;
            }
        }
        if (in.atEnd()) {
            out.incomplete = true;
            break;
        }
        bool endsLine = false;
        const QStringView item = in.next(endsLine);
        if (++lineItems > kMostItems) {
            // Known bad: the rest of the line is not split, and the record stands for it.
            if (!endsLine)
                in.skipLine();
            out.overlong.append(out.rows.size());
            out.rows.append(holding ? std::move(held) : cleaned(pending));
            held = {};
            holding = false;
            pending.clear();
            lineItems = 0;
            continue;
        }
        pending.append(item);
        if (pending.size() == n) {
            flushHeld();
            held = cleaned(pending);
            holding = true;
            pending.clear();
        }
        if (endsLine) {
            flushHeld();
            lineItems = 0;
        }
    }
    flushHeld();
    return out;
}

} // namespace tolva
