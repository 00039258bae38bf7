#pragma once
#include <QList>
#include <QString>

// The output histories of one customer shown beside the workbench's hit list, newest first.
namespace tolva::search {

struct HistoryRow
{
    QString no; // mail run number, or the label / FAX history row's own number
    QString date; // "yyyy/MM/dd HH:mm", empty when the row has none
    QString title; // subject, print title or FAX run name; empty when none
};

class SearchHistories
{
public:
    // Each throws DbError.
    static QList<HistoryRow> mail(qint64 custNo);
    static QList<HistoryRow> dm(qint64 custNo);
    static QList<HistoryRow> fax(qint64 custNo);
    // "yyyy/MM/dd HH:mm" of a stored time; empty text stays empty.
    static QString shortTime(const QString &stored);
};

} // namespace tolva::search
