#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tolva {

// Header titles of the two import layouts, in field order (the free item's title is free).
const QStringList &importHeaderTitles(); // new layout, 24 titles
const QStringList &importHeaderTitlesOld(); // old layout, 16 titles

// Compare the header items title by title and stop at the first difference: matched false and
// column = its 1-based position; all equal: matched true, column untouched.
void CheckImportHeader(const QStringList &items, int &column, bool &matched);
void CheckImportHeaderOld(const QStringList &items, int &column, bool &matched);

// A customer import file as read: CP932 text, line 1 the header, then records of N items.
// The file is kept as its bytes and split there (a comma, a double quote, CR and LF are never
// part of a CP932 double-byte character); only the items are made text, one record at a time.
class ImportFile
{
public:
    explicit ImportFile(const QByteArray &bytes);

    bool isEmpty() const { return m_bytes.isEmpty(); }
    // Fields of line 1 (quotes paired); 0 for an empty line or an unclosed quote.
    int fieldCount() const { return m_fieldCount; }
    bool isKnownLayout() const;
    bool isNewLayout() const { return m_fieldCount == 24 || m_fieldCount == 25; }
    // 0 when the header titles match, else the 1-based position of the first difference. A title
    // longer than any the layouts name differs without being read further.
    int headerMismatch() const;

    struct Records
    {
        QList<QStringList> rows; // each with the layout's full item count, cleaned
        bool incomplete = false; // the file ended inside a record
        QList<qsizetype> overlong; // rows (ascending) whose line held more items than any layout
    };
    // Items run across line ends inside quotes; a record takes exactly N items. A line that holds
    // nothing but blanks or commas where a record would start is passed over; any other line is
    // read whole, also when its first item is empty. A line that reaches a 26th item is not split
    // further: its first record (padded to N) is listed in overlong and reading goes on with the
    // next line. Memory grows with the records read, not with the items of a line.
    // progress, when given, hears now and then how far the reading is (bytes of the file).
    using Progress = std::function<void(qsizetype done, qsizetype total)>;
    // Each record in file order as soon as it is known, with whether its line was overlong; the
    // reader keeps nothing of it. False when the file ended inside a record.
    using RecordSink = std::function<void(QStringList &&items, bool overlong)>;
    bool readRecords(const RecordSink &sink, const Progress &progress = {}) const;
    // Every record at once (a small file).
    Records records(const Progress &progress = {}) const;

private:
    QByteArray m_bytes;
    qsizetype m_firstLineEnd = 0;
    qsizetype m_bodyStart = 0;
    int m_fieldCount = 0;
};

} // namespace tolva
