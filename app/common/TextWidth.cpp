/*
 * Converts Japanese text between full-width and half-width forms, and from hiragana to katakana.
 * It uses lookup tables that are built once, on first use. narrow() and wide() try the fixed
 * code-point ranges first, then the shared Tables hashes, then the small symbol pair table.
 * halfKana() runs katakana() and then narrow(). A character that matches none of these passes
 * through unchanged.
 */
#include "common/TextWidth.h"

#include <QHash>

namespace tolva {

namespace {

// U+FF61..U+FF9F in order, and their full-width counterparts.
const char16_t kHalfBlock[] = u"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ";
const char16_t kFullBlock[] = u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニ"
                              u"ヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// The two block literals must be the same length, so that index i pairs a half-width character
// with its full-width counterpart. kBlockSize leaves out the terminator: 63 entries for
// U+FF61..U+FF9F.
static_assert(sizeof(kHalfBlock) == sizeof(kFullBlock));
constexpr int kBlockSize = sizeof(kHalfBlock) / sizeof(char16_t) - 1;

constexpr char16_t kDakuten = u'ﾞ';
constexpr char16_t kHandakuten = u'ﾟ';

// Katakana with a voiced form one code point above (カ→ガ … ト→ド, ハ→バ …) and the ハ row,
// whose semi-voiced form is two above.
const char16_t kVoicedBases[] = u"カキクケコサシスセソタチツテトハヒフヘホ";
const char16_t kSemiVoicedBases[] = u"ハヒフヘホ";

// Small full-width symbols of the code page outside the FF01..FF5E run.
const char16_t kWideSymbols[] = u"￠￡￢￣￤￥";
const char16_t kNarrowSymbols[] = u"¢£¬¯¦¥";

// Linear search up to the set's terminating zero.
bool contains(const char16_t *set, char16_t c)
{
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

struct Tables
{
    QHash<char16_t, QString> toHalf; // full-width katakana/punctuation -> half-width (1 or 2)
    QHash<char16_t, char16_t> toFull; // half-width -> full-width
    Tables()
    {
        for (int i = 0; i < kBlockSize; ++i) {
            toHalf.insert(kFullBlock[i], QString(QChar(kHalfBlock[i])));
            toFull.insert(kHalfBlock[i], kFullBlock[i]);
        }
        // This loop must run after the block loop, because it reads the base's half-width form: カ
        // leads to ガ, one code point above it, which is mapped to "ｶﾞ".
        for (const char16_t *p = kVoicedBases; *p; ++p)
            toHalf.insert(char16_t(*p + 1), toHalf.value(*p) + QChar(kDakuten));
        for (const char16_t *p = kSemiVoicedBases; *p; ++p)
            toHalf.insert(char16_t(*p + 2), toHalf.value(*p) + QChar(kHandakuten));
        toHalf.insert(u'ヴ', QStringLiteral("ｳﾞ"));
        // One-way: no half-width forms of their own.
        toHalf.insert(u'ヮ', QStringLiteral("ﾜ"));
        toHalf.insert(u'ヵ', QStringLiteral("ｶ"));
        toHalf.insert(u'ヶ', QStringLiteral("ｹ"));
        toHalf.insert(u'\u3099', QString(QChar(kDakuten))); // combining voiced mark
        toHalf.insert(u'\u309A', QString(QChar(kHandakuten)));
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

QString TextWidth::narrow(const QString &text)
{
    const Tables &t = tables();
    QString out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // Full-width ASCII lies 0xFEE0 above ASCII: "Ａ" (U+FF21) becomes "A" (U+0041).
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFEE0));
        } else if (c == 0x3000) {
            out += QLatin1Char(' ');
        } else if (const auto it = t.toHalf.constFind(c); it != t.toHalf.cend()) {
            // A toHalf value can be two characters long, so the output may be longer than the
            // input; reserve() only sets a starting size.
            out += *it;
        } else {
            const char16_t *w = kWideSymbols;
            int i = 0;
            // The loop stops at the match or at the terminating zero. A non-zero w[i] means a
            // match, and the narrow table holds the replacement at the same index.
            for (; w[i] && w[i] != c; ++i) { }
            out += w[i] ? QChar(kNarrowSymbols[i]) : qc;
        }
    }
    return out;
}

QString TextWidth::wide(const QString &text)
{
    const Tables &t = tables();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c + 0xFEE0));
        } else if (c == 0x20) {
            out += QChar(0x3000);
        } else if (const auto it = t.toFull.constFind(c); it != t.toFull.cend()) {
            const char16_t full = *it;
            // A voicing mark that follows is joined and consumed: in "ｶﾞ", ｶ maps to カ, then ﾞ is
            // seen and ガ is written. A mark that cannot join is written as its own full-width mark
            // on the next pass.
            const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
            // ヴ is not one code point above ウ, so it is matched on its own, before the general
            // voiced rule.
            if (next == kDakuten && full == u'ウ') {
                out += QChar(u'ヴ');
                ++i;
            } else if (next == kDakuten && contains(kVoicedBases, full)) {
                out += QChar(char16_t(full + 1));
                ++i;
            } else if (next == kHandakuten && contains(kSemiVoicedBases, full)) {
                out += QChar(char16_t(full + 2));
                ++i;
            } else {
                out += QChar(full);
            }
        } else {
            const char16_t *n = kNarrowSymbols;
            int k = 0;
            for (; n[k] && n[k] != c; ++k) { }
            out += n[k] ? QChar(kWideSymbols[k]) : text.at(i);
        }
    }
    return out;
}

QString TextWidth::katakana(const QString &text)
{
    QString out = text;
    for (QChar &qc : out) {
        const char16_t c = qc.unicode();
        // Hiragana U+3041..U+3096, plus ゝ and ゞ, lie 0x60 below their katakana: "ぁ" becomes "ァ".
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)
            qc = QChar(char16_t(c + 0x60));
    }
    return out;
}

QString TextWidth::halfKana(const QString &text)
{
    // katakana() runs first so that hiragana reach the toHalf table: "が" becomes "ガ", then "ｶﾞ".
    return narrow(katakana(text));
}

bool TextWidth::isAllKana(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // The half-width range starts at U+FF66, so half-width punctuation such as "｡" makes the
        // result false, while ｰ, ﾞ and ﾟ count as kana.
        const bool kana = (c >= 0x3041 && c <= 0x3096) || (c >= 0x3099 && c <= 0x309E)
            || (c >= 0x30A1 && c <= 0x30FE) || (c >= 0xFF66 && c <= 0xFF9F);
        if (!kana)
            return false;
    }
    return true;
}

} // namespace tolva
