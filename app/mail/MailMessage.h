#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The message of one mail, composed by the program: Date (+0900), Message-ID, MIME-Version,
// From, To, Subject and a text/plain body with CR LF line ends. ISO-2022-JP (7bit, RFC 2047
// B-words) when every character fits it; otherwise the whole mail in UTF-8 (base64), so a
// customer's character never becomes "?".
namespace tolva::mail {

struct MailContent
{
    QString fromName; // display name; empty: the address alone
    QString fromAddress; // bare address
    QString to; // bare address
    QString subject;
    QString body;
    QDateTime date;
};

struct ComposedMail
{
    QByteArray bytes;
    bool iso2022jp = true; // false: UTF-8 with base64
};

class MailMessage
{
public:
    static ComposedMail compose(const MailContent &content);

    // A header value without CR, LF and other control characters.
    static QString cleanHeaderValue(const QString &value);

    // The text in ISO-2022-JP (ending in ASCII), after the CP932 forms ～ － ∥ ￠ ￡ ￢ are
    // mapped to their JIS code points; nullopt when a character does not fit.
    static std::optional<QByteArray> toIso2022Jp(const QString &text);

    // RFC 2047 B-words of text, each at most maxWord characters (the first at most firstMax),
    // split on character boundaries; in ISO-2022-JP each word ends in ESC ( B.
    static QList<QByteArray> encodedWords(
        const QString &text, bool iso2022jp, int firstMax = 75, int maxWord = 75);

    // "Wed, 01 Apr 2026 09:30:00 +0900".
    static QByteArray dateHeader(const QDateTime &when);
};

} // namespace tolva::mail
