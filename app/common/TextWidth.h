#pragma once
#include <QString>

namespace tolva {

// Own width tables of the Japanese code page (no ICU): full-width ASCII <-> ASCII, ideographic
// space <-> blank, katakana <-> half-width katakana (voiced and semi-voiced marks split when
// narrowing, joined when widening), hiragana -> katakana.
class TextWidth
{
public:
    // Full-width ASCII forms and U+3000 to ASCII, katakana and kana punctuation to half-width
    // katakana. Hiragana, kanji and everything else stay as they are.
    static QString narrow(const QString &text);
    // ASCII and blank to full-width forms, half-width katakana to katakana ("ｶﾞ" -> "ガ").
    static QString wide(const QString &text);
    // Hiragana to katakana ("ゔ" -> "ヴ", "ゝ" -> "ヽ"); everything else stays.
    static QString katakana(const QString &text);
    // The stored form of readings: hiragana and katakana to half-width katakana, together with
    // the rest of narrow().
    static QString halfKana(const QString &text);
    // True when the text is not empty and every character is kana (hiragana, katakana,
    // half-width katakana, the long-vowel and voicing marks).
    static bool isAllKana(const QString &text);
};

} // namespace tolva
