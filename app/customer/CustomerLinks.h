#pragma once
#include <QDateTime>
#include <QString>
#include <QUrl>

// The addresses of the record pane's look-ups. An empty text means the button does nothing.
namespace tolva::customer {

// Map of the customer address (prefecture + city + street, joined as shown). Empty when no
// prefecture or city is chosen or the street is blank.
QString mapAddress(
    const QString &todo, const QString &shiku, const QString &street, bool todoChosen, bool shikuChosen);
// Route from the own company's address to the customer's at the given moment.
QString routeAddress(const QString &from, const QString &to, const QDateTime &at);
// Web search for the name as typed (outer blanks included); empty when the name is blank.
QString webSearchAddress(const QString &name);
// The home page when it begins with "http://" or "https://" (case as written); else empty.
QString homePageAddress(const QString &url);
// A "mailto:" address with the mail address as its path only, so "?", "&" and "#" cannot add
// headers or a body. Invalid when the address is blank.
QUrl mailtoAddress(const QString &email);

} // namespace tolva::customer
