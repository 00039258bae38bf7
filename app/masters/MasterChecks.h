#pragma once
#include <QString>

// Input rules shared by the staff and own-company masters.
namespace tolva::masters {

// A refused save: the message, the control that gets the focus, and for an error (not a hint)
// the error box's title. An empty text means the input passed.
struct CheckFailure
{
    QString text;
    QString focus;
    QString errorTitle; // empty: an information box titled AppTitle
    bool failed() const { return !text.isEmpty(); }
};

class MasterChecks
{
public:
    // Seven characters once every "-" is removed, and a "-" (when there is one) first at the
    // fourth position. The caller decides whether an empty code is allowed.
    static bool zipCodeValid(const QString &code);
    // Holds an "@" with a "." somewhere after it, and neither begins nor ends with "@".
    // The caller passes the trimmed text and lets an empty one through itself.
    static bool mailValid(const QString &mail);
    // The two-line message form of the boxes: first line, CR LF, second line.
    static QString twoLines(const QString &first, const QString &second)
    {
        return first + QStringLiteral("\r\n") + second;
    }
    // Text as stored by these masters: trimmed, every "'" replaced by "’"; never null.
    static QString cleaned(const QString &text);
};

} // namespace tolva::masters
