#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Data access of the history window: the three run lists (newest first, live rows only) and
// the recipients of one run (live recipients of live customers, by descending number).
// Every read throws DbError on failure.
namespace tolva::history {

enum class RunKind { Mail = 0, DM = 1, FAX = 2 };

// One run as its list row shows and carries it; the hidden values are kept as text.
struct RunRow
{
    QString date; // "yyyy/MM/dd HH:mm" of the stored time, empty when none
    QString title; // mail subject, DM title or FAX cover name
    QString from; // mail: sender address
    QString trackId; // mail: click-tracking ID ("" none)
    QString body; // mail body; FAX greeting
    QString body2; // FAX content
    QString faxTitle;
    long runNo = 0;
    int type = 0; // DM sheet type, FAX paper type
    QString tanto; // DM contact name ("" when NULL)
};

class HistoryData
{
public:
    static QList<RunRow> runs(RunKind kind);
    // Cell texts of the recipient grid of a run: mail 4 columns (name, address, department,
    // contact), DM 5 (name, department, contact or the run's contact, postal code, address
    // without the building), FAX 4 (name, department, contact, FAX number).
    static QList<QStringList> recipients(RunKind kind, long runNo);

    // "yyyy/MM/dd HH:mm" of a stored "yyyy/MM/dd HH:mm:ss" time; the text itself when it is
    // shorter; empty for empty.
    static QString shortTime(const QString &stored);
    // The words of the detail pop-up.
    static QString sheetTypeWord(int type);
    static QString paperTypeWord(int type);
};

} // namespace tolva::history
