/*
 * Turns ticked hit-list rows into recipient rows and fills a mail template from one such row.
 * recipientRows copies fixed hit-list columns into the RecipientColumn order and appends a
 * directions link built by Get_Route_URL. kMarkers pairs each placeholder with its recipient
 * column, and mailMarkers lists the same texts in the same order, so Replace_Mail_Marker can use
 * one index into both.
 */
#include "mail/MailRecipients.h"

#include "common/MasterCache.h"
#include "common/TextConv.h"
#include "common/WebLinks.h"

namespace tolva::mail {

namespace {

QString at(const QStringList &row, int i)
{
    // A column past the row's end reads as empty, so short rows give empty values instead of
    // failing.
    return i < row.size() ? row.at(i) : QString();
}

// Hit-list position of each placeholder's value, and its recipient column.
struct MarkerSource
{
    const char16_t *marker;
    int column;
};

const MarkerSource kMarkers[] = {
    {u"【@名前・会社名@】", RcName},
    {u"【@部署名@】", RcPost},
    {u"【@担当者名@】", RcTanto},
    {u"【@都道府県@】", RcTodo},
    {u"【@市区町村@】", RcShiku},
    {u"【@顧客番号@】", RcCustNo},
    {u"【@業種大分類@】", RcGyoDai},
    {u"【@行き先案内@】", RcRouteUrl},
};

} // namespace

QStringList mailMarkers()
{
    QStringList list;
    for (const MarkerSource &m : kMarkers)
        list << QString::fromUtf16(m.marker);
    return list;
}

QList<QStringList> recipientRows(const QList<QStringList> &hitRows)
{
    QList<QStringList> rows;
    int n = 1;
    for (const QStringList &h : hitRows) {
        QStringList r;
        r.reserve(RcColumnCount);
        // The order must follow RecipientColumn: the running number, an empty result, then hit
        // columns 10, 2, 4, 5, 6, 7, 13, 14, 18, 19 and 17, and last the link from columns 13, 14
        // and 15.
        r << QString::number(n++) << QString() << at(h, 10) << at(h, 2) << at(h, 4) << at(h, 5) << at(h, 6)
          << at(h, 7) << at(h, 13) << at(h, 14) << at(h, 18) << at(h, 19) << at(h, 17)
          << Get_Route_URL(at(h, 13), at(h, 14), at(h, 15));
        rows << r;
    }
    return rows;
}

QString Get_Route_URL(const QString &todo, const QString &shiku, const QString &street)
{
    if (todo.trimmed().isEmpty() || shiku.trimmed().isEmpty() || street.trimmed().isEmpty())
        return {};
    const CompInfo &c = masterCache().compInfo;
    return mapBaseUrl() + QStringLiteral("/maps?ie=UTF8&f=d&dirflg=r&saddr=")
        + UrlEncodeUTF8(todo + shiku + street) + QStringLiteral("&daddr=")
        + UrlEncodeUTF8(c.Todo + c.Shiku + c.Address) + QStringLiteral("&ttype=dep&sort=time");
}

QString Replace_Mail_Marker(const QString &tpl, const QStringList &row)
{
    // Built once, in kMarkers order, so markers.at(m) belongs to kMarkers[m].column.
    static const QStringList markers = mailMarkers();
    QString out;
    out.reserve(tpl.size() + 64);
    qsizetype i = 0;
    while (i < tpl.size()) {
        const qsizetype next = tpl.indexOf(QStringLiteral("【@"), i);
        if (next < 0) {
            out += QStringView(tpl).mid(i);
            break;
        }
        out += QStringView(tpl).mid(i, next - i);
        bool matched = false;
        for (int m = 0; m < markers.size(); ++m) {
            if (QStringView(tpl).mid(next).startsWith(markers.at(m))) {
                out += at(row, kMarkers[m].column);
                // Scanning resumes after the marker, so the inserted value is never scanned for
                // markers.
                i = next + markers.at(m).size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            // Only the 【 is copied and scanning resumes at the @, so an unknown "【@x@】" stays
            // unchanged.
            out += tpl.at(next);
            i = next + 1;
        }
    }
    return out;
}

} // namespace tolva::mail
