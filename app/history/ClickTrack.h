#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Click tracking: the service's CSV of one tracking ID, its load into W_ClickTrack, and the two
// views of the loaded clicks (per day and page, per recipient and page).
namespace tolva::history {

class ClickTrackError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ClickRecord
{
    QString custNo; // digits
    QString clickDate;
    QString webTitle;
    QString url;
};

struct DayRow
{
    QString day; // "2025年1月5日 (日)", empty when the time cannot be read
    QString webTitle;
    QString url;
    int count = 0;
};

struct RecipientClickRow
{
    QString name, address, post, tanto;
    QString webTitle, url;
    QString lastClick; // "yyyy/MM/dd H:mm:ss", empty when no click
    QString count; // empty when no click
};

class ClickTrack
{
public:
    // The address of the ID's file: base (scheme and host, SETUP/CLICK_URL) + "/lw/" + the ID
    // percent-encoded as one path segment + ".csv"; empty when no base is set.
    static QString downloadUrl(const QString &base, const QString &id);

    // The record lines of the text: split at LF, the piece after the last LF dropped, CR and LF
    // removed, lines beginning with "LWSV" (upper case) read as exactly four fields after the
    // separator. Throws ClickTrackError for a record line of another field count or whose
    // customer number is not digits.
    static QList<ClickRecord> parse(const QString &text);

    // Replaces W_ClickTrack with the records of the text in one transaction; on any failure
    // the previous rows stay. Throws.
    static void load(const QString &id, const QString &text);

    // "yyyy/M/d", "yyyy/M/d H:m", "yyyy/M/d H:m:s" (also with "-" between the date parts).
    static std::optional<QDateTime> parseTime(const QString &text);
    // "yyyy年M月d日 (曜)".
    static QString dayText(const QDate &day);

    // Per day, page and URL, days ascending.
    static QList<DayRow> dayRows(const QString &id);
    // Each live recipient of the run (by descending customer number) with one row per page and
    // URL it clicked under the ID, or one row without clicks. Throws ClickTrackError when a
    // click time of a recipient cannot be read.
    static QList<RecipientClickRow> recipientRows(long runNo, const QString &id);
};

} // namespace tolva::history
