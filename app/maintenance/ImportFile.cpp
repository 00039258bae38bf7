#include "maintenance/ImportFile.h"

#include "common/Cp932Codec.h"
#include "common/TextConv.h"

namespace tolva {

namespace {

// The closing quote of a quoted item whose opening quote is at open: a doubled quote inside
// stands for one quote (as the export writes it); -1 when the text ends first.
qsizetype closingQuote(QByteArrayView text, qsizetype open)
{
    qsizetype at = open + 1;
    for (;;) {
        at = text.indexOf('"', at);
        if (at < 0 || at + 1 >= text.size() || text.at(at + 1) != '"')
            return at;
        at += 2;
    }
}

// True when CsvItemClean makes the item empty: after its quotes are gone, nothing but blanks at
// both ends around CR and LF. Any other byte starts a character that stays (no CP932 character
// decodes to a blank, a quote, CR, LF or the character of code 128).
bool cleansToEmpty(QByteArrayView item)
{
    int stage = 0; // 0 leading blanks, 1 removed characters, 2 trailing blanks
    for (const char c : item) {
        if (c == '"')
            continue;
        if (c == ' ') {
            if (stage == 1)
                stage = 2;
        } else if (c == '\r' || c == '\n') {
            if (stage == 2)
                return false; // a blank between them stays
            stage = 1;
        } else {
            return false;
        }
    }
    return true;
}

// The item as text, cleaned.
QString cleanedItem(QByteArrayView item)
{
    return CsvItemClean(Cp932Codec::toUnicode(QByteArray::fromRawData(item.data(), item.size())));
}

// Reads the records part item by item, without keeping what it has read. An item ends at a comma
// or a line end (CR LF, CR or LF); one that starts with a double quote runs to its closing quote
// first. Items are given as they stand in the file, quotes included: cleaning removes them.
class ItemReader
{
public:
    ItemReader(QByteArrayView text, qsizetype pos, const ImportFile::Progress *progress = nullptr)
        : m_text(text), m_pos(pos), m_progress(progress && *progress ? progress : nullptr)
    { }

    bool atEnd() const { return m_pos >= m_text.size() && !m_emptyLast; }

    // The next item; endsLine: a line end or the end of the text follows it.
    QByteArrayView next(bool &endsLine)
    {
        const QByteArrayView t = m_text;
        const qsizetype n = t.size();
        endsLine = false;
        if (m_emptyLast) { // a trailing comma leaves one more empty item
            m_emptyLast = false;
            endsLine = true;
            return {};
        }
        const qsizetype start = m_pos;
        if (m_pos < n && t.at(m_pos) == '"') {
            const qsizetype close = closingQuote(t, m_pos);
            m_pos = close < 0 ? n : close + 1;
        }
        while (m_pos < n) {
            const char c = t.at(m_pos);
            if (c == ',' || c == '\r' || c == '\n')
                break;
            ++m_pos;
            if (m_pos >= m_nextReport)
                report(); // also inside a long item
        }
        if (m_pos >= m_nextReport)
            report();
        const QByteArrayView item = t.sliced(start, m_pos - start);
        if (m_pos >= n) {
            endsLine = true;
        } else if (t.at(m_pos) == ',') {
            ++m_pos;
            m_emptyLast = m_pos >= n;
        } else {
            if (t.at(m_pos) == '\r' && m_pos + 1 < n && t.at(m_pos + 1) == '\n')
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
    void report()
    {
        m_nextReport = m_pos + kReportStep;
        if (m_progress)
            (*m_progress)(m_pos, m_text.size());
    }

    // Often enough for the window to paint between reports while the records are checked.
    static constexpr qsizetype kReportStep = 64 * 1024;
    QByteArrayView m_text;
    qsizetype m_pos;
    const ImportFile::Progress *m_progress;
    qsizetype m_nextReport = 0;
    bool m_emptyLast = false;
};

// The field count of a line (CsvItemCount on its bytes).
int itemCount(QByteArrayView line)
{
    if (line.isEmpty())
        return 0;
    int commas = 0;
    qsizetype pos = 0;
    while (pos < line.size()) {
        if (line.at(pos) == '"') {
            const qsizetype close = line.indexOf('"', pos + 1);
            if (close < 0)
                return 0;
            pos = close + 1;
        }
        if (pos < line.size() && line.at(pos) == ',')
            ++commas;
        ++pos;
    }
    return commas + 1;
}

qsizetype longestTitle()
{
    static const qsizetype longest = [] {
        qsizetype n = 0;
        for (const QStringList *titles : {&importHeaderTitles(), &importHeaderTitlesOld()})
            for (const QString &t : *titles)
                n = std::max(n, t.size());
        return n;
    }();
    return longest;
}

// A header item as GetCsvItem gives it (double quotes removed, "'" as "’"); false when it is
// longer than any title. Decoded a stretch between quotes at a time: a quote is never part of a
// double-byte character, and a stretch of more than two bytes a character is too long.
bool headerItem(QByteArrayView item, QString &out)
{
    const qsizetype most = longestTitle();
    out.clear();
    qsizetype pos = 0;
    while (pos <= item.size()) {
        qsizetype quote = item.indexOf('"', pos);
        if (quote < 0)
            quote = item.size();
        const QByteArrayView stretch = item.sliced(pos, quote - pos);
        if (stretch.size() > 2 * (most + 1))
            return false;
        if (!stretch.isEmpty())
            out += Cp932Codec::toUnicode(stretch.toByteArray());
        if (out.size() > most)
            return false;
        pos = quote + 1;
    }
    out.replace(QLatin1Char('\''), QChar(0x2019));
    return true;
}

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

ImportFile::ImportFile(const QByteArray &bytes) : m_bytes(bytes)
{
    const QByteArrayView text(m_bytes);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != '\r' && text.at(end) != '\n')
        ++end;
    m_firstLineEnd = end;
    m_bodyStart = end;
    if (end < text.size()) {
        m_bodyStart = end + 1;
        if (text.at(end) == '\r' && m_bodyStart < text.size() && text.at(m_bodyStart) == '\n')
            ++m_bodyStart;
    }
    m_fieldCount = itemCount(text.first(end));
}

bool ImportFile::isKnownLayout() const
{
    return m_fieldCount == 16 || m_fieldCount == 17 || m_fieldCount == 24 || m_fieldCount == 25;
}

int ImportFile::headerMismatch() const
{
    const QStringList &titles = isNewLayout() ? importHeaderTitles() : importHeaderTitlesOld();
    // Split at every comma, as GetCsvItem does; a missing item is empty.
    const QByteArrayView line = QByteArrayView(m_bytes).first(m_firstLineEnd);
    qsizetype pos = 0;
    QString item;
    for (int k = 0; k < titles.size(); ++k) {
        QByteArrayView raw;
        if (pos <= line.size()) {
            qsizetype comma = line.indexOf(',', pos);
            if (comma < 0)
                comma = line.size();
            raw = line.sliced(pos, comma - pos);
            pos = comma + 1;
        }
        if (!headerItem(raw, item) || item != titles.at(k))
            return k + 1;
    }
    return 0;
}

bool ImportFile::readRecords(const RecordSink &sink, const Progress &progress) const
{
    const int n = m_fieldCount;
    ItemReader in(m_bytes, m_bodyStart, &progress);
    QList<QByteArrayView> pending; // the record being read
    // A record complete before its line ended. A flag, not std::optional: GCC at -O3 takes the
    // optional's list for uninitialised when it is destroyed.
    QStringList held;
    bool holding = false;
    int lineItems = 0; // items of the current line so far
    const auto cleaned = [n](const QList<QByteArrayView> &items) {
        QStringList row;
        row.reserve(n);
        for (const QByteArrayView item : items)
            row << cleanedItem(item);
        while (row.size() < n)
            row << QString();
        return row;
    };
    const auto flushHeld = [&] {
        if (holding)
            sink(std::move(held), false);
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
            flushHeld();
            return false;
        }
        bool endsLine = false;
        const QByteArrayView item = in.next(endsLine);
        if (++lineItems > kMostItems) {
            // Known bad: the rest of the line is not split, and the record stands for it.
            if (!endsLine)
                in.skipLine();
            if (holding)
                sink(std::move(held), true);
            else
                sink(cleaned(pending), true);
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
    return true;
}

ImportFile::Records ImportFile::records(const Progress &progress) const
{
    Records out;
    out.incomplete = !readRecords(
        [&out](QStringList &&items, bool overlong) {
            if (overlong)
                out.overlong.append(out.rows.size());
            out.rows.append(std::move(items));
        },
        progress);
    return out;
}

} // namespace tolva
