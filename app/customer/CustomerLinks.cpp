/*
 * Builds the look-up addresses behind the record pane's buttons. When the input is not enough,
 * each returns an empty string or an invalid URL, which the caller takes as doing nothing. Texts
 * are percent-encoded as UTF-8. The route's date and time carry their slash and colon already
 * encoded as %2F and %3A.
 */
#include "customer/CustomerLinks.h"

#include "common/TextConv.h"
#include "common/WebLinks.h"
#include "customer/CustomerRules.h"

namespace tolva::customer {

QString mapAddress(
    const QString &todo, const QString &shiku, const QString &street, bool todoChosen, bool shikuChosen)
{
    // A street of blanks only counts as empty, so it gives no map even with both lists chosen.
    if (!todoChosen || !shikuChosen || trimBlanks(street).isEmpty())
        return {};
    return mapBaseUrl() + QStringLiteral("/maps?sourceid=navclient&ie=UTF-8&hl=ja&rlz=") + mapClientCode()
        + QStringLiteral("&q=") + UrlEncodeUTF8(todo + shiku + street);
}

QString routeAddress(const QString &from, const QString &to, const QDateTime &at)
{
    return mapBaseUrl() + QStringLiteral("/maps?ie=UTF8&f=d&dirflg=r&saddr=") + UrlEncodeUTF8(from)
        + QStringLiteral("&daddr=") + UrlEncodeUTF8(to) + QStringLiteral("&date=")
        + at.toString(QStringLiteral("yyyy'%2F'MM'%2F'dd")) + QStringLiteral("&time=")
        + at.toString(QStringLiteral("HH'%3A'mm")) + QStringLiteral("&ttype=dep&sort=time");
}

QString webSearchAddress(const QString &name)
{
    if (blankOfEitherWidth(name))
        return {};
    return searchBaseUrl() + QStringLiteral("/search?hl=ja&source=hp&q=") + UrlEncodeUTF8(name);
}

QString homePageAddress(const QString &url)
{
    const QString t = trimBlanks(url);
    if (t.startsWith(QStringLiteral("http://")) || t.startsWith(QStringLiteral("https://")))
        return t;
    return {};
}

QUrl mailtoAddress(const QString &email)
{
    const QString t = trimBlanks(email);
    if (t.isEmpty())
        return {};
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(t, QUrl::DecodedMode);
    return u;
}

} // namespace tolva::customer
