#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The recipient rows of the bulk e-mail window, copied from the search workbench's ticked rows,
// and the placeholder expansion of a mail text for one row.
namespace tolva::mail {

// Sub-items of a recipient row (index 0 is the row's own text, the running number).
enum RecipientColumn {
    RcNumber = 0,
    RcResult = 1,
    RcAddress = 2,
    RcCustNo = 3,
    RcKind = 4,
    RcName = 5,
    RcPost = 6,
    RcTanto = 7,
    RcTodo = 8,
    RcShiku = 9,
    RcSex = 10,
    RcBirthday = 11,
    RcGyoDai = 12,
    RcRouteUrl = 13,
    RcColumnCount = 14
};

// The eight placeholders, in the order of the expansion.
QStringList mailMarkers();

// One recipient row per ticked hit-list row, numbered from 1; every text as shown, untrimmed.
QList<QStringList> recipientRows(const QList<QStringList> &hitRows);

// Directions link from the customer's address to the own company's; empty when prefecture,
// city or street is blank.
QString Get_Route_URL(const QString &todo, const QString &shiku, const QString &street);

// The template with every placeholder replaced by its column of the row, untrimmed (an empty
// value removes its marker). One pass over the template: a value holding marker text stays as
// it is.
QString Replace_Mail_Marker(const QString &tpl, const QStringList &row);

} // namespace tolva::mail
