#include "common/VersionPage.h"

namespace tolva {

namespace {
// Upper case character by character, so every position stays where it was in the page
// (QString::toUpper may lengthen the text, "ß" into "SS").
QString upperInPlace(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = c.toUpper();
    return out;
}
} // namespace

std::optional<QString> versionPageEntry(const QString &page, const QString &tag)
{
    const QString open = upperInPlace(tag) + QChar(0x3010);
    const qsizetype at = upperInPlace(page).indexOf(open);
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + open.size();
    const qsizetype end = page.indexOf(QChar(0x3011), begin);
    if (end < 0)
        return std::nullopt;
    return page.mid(begin, end - begin);
}

} // namespace tolva
