#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace tolva {

// One notice as the board lists it; NULLs read as 0 or empty (the body stays empty).
struct NoticeRow
{
    qint64 noteNo = 0;
    QString openDate;
    int openFlg = 0;
    int noteType = 0;
    QString title;
    QString body;
    QString newDate;
    qint64 chagCD = 0;
};

struct NoticeInput
{
    QDate openDate;
    bool toAll = true;
    int noteType = 0; // 0 通常, 1 至急, 2 重要
    QString title; // stored trimmed, "'" as "’"
    QString body;
    qint64 registrant = 0; // 0 when none is chosen
    QList<qint64> addressees; // used only when not toAll
};

// Data access of the notice board.
class NoticeStore
{
public:
    // Notices the staff member may see: own ones, and from their day on those to all staff or
    // to a list naming them; newest day first.
    static QVector<NoticeRow> visible(const QString &loginChagCD, const QDate &today);

    // "未公開" before the day, "New" from six days ago to today, else empty.
    static QString mark(const QString &openDate, const QDate &today);
    static QString audienceText(int openFlg);
    static QString kindText(int noteType);

    // Deletes the notice and its addressee rows only when the registrant is the given staff
    // member; returns the main rows deleted (0: gone meanwhile, or not one's own).
    static int remove(qint64 noteNo, const QString &loginChagCD);

    // One transaction: the notice and, for chosen staff, one addressee row each.
    static void insert(qint32 noteNo, const NoticeInput &in, const QDateTime &now);

    static QString storedText(const QString &typed);
};

} // namespace tolva
