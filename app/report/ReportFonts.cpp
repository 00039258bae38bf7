/*
 * Points the Windows Gothic and Mincho face names, in full-width and ASCII spellings, at the
 * families set in the SETUP section, or at IPAGothic and IPAMincho when a setting is blank.
 * installReportFonts clears each name's earlier substitutions before adding the current family, so
 * a repeat call after a setting changes replaces the old mapping rather than adding to it.
 */
#include "report/ReportFonts.h"

#include "common/AppSettings.h"

#include <QFont>

namespace tolva::report {

QStringList windowsGothicNames()
{
    return {QStringLiteral("MS UI Gothic"), QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
        QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("ＭＳ UI Gothic")};
}

QStringList windowsMinchoNames()
{
    return {QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho"), QStringLiteral("ＭＳ Ｐ明朝"),
        QStringLiteral("MS PMincho")};
}

static QString familySetting(const char *key, const QString &fallback)
{
    const QString v
        = AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(key)).trimmed();
    // A value of only spaces trims to empty, so it also takes the fallback.
    return v.isEmpty() ? fallback : v;
}

QString gothicFamily()
{
    return familySetting(kFontGothicKey, QStringLiteral("IPAGothic"));
}

QString minchoFamily()
{
    return familySetting(kFontMinchoKey, QStringLiteral("IPAMincho"));
}

void installReportFonts()
{
    const QString gothic = gothicFamily();
    const QString mincho = minchoFamily();
    for (const QString &n : windowsGothicNames()) {
        QFont::removeSubstitutions(n);
        QFont::insertSubstitution(n, gothic);
    }
    for (const QString &n : windowsMinchoNames()) {
        QFont::removeSubstitutions(n);
        QFont::insertSubstitution(n, mincho);
    }
}

} // namespace tolva::report
