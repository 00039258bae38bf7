#pragma once
#include <QList>
#include <QStringList>
#include <optional>

// The workbench's rules over hit-list rows (25 texts, SelCustList positions): which rows the
// selection buttons tick, and the checks of the mail, label and FAX launch buttons. Texts are
// compared as shown: an address of blanks counts as an address, "○" is compared exactly.
namespace tolva::search {

enum class HandOff { Mail, Dm, Fax };

class HitSelection
{
public:
    static bool mailable(const QStringList &row)
    {
        return !row.at(10).isEmpty() && row.at(20) == QStringLiteral("○");
    }
    static bool dmable(const QStringList &row)
    {
        return !row.at(13).isEmpty() && !row.at(14).isEmpty() && row.at(22) == QStringLiteral("○");
    }
    static bool faxable(const QStringList &row)
    {
        return !row.at(11).isEmpty() && row.at(21) == QStringLiteral("○");
    }
    static bool fits(HandOff kind, const QStringList &row);

    // The warning of the launch button for the ticked rows in display order (none ticked: the
    // first warning; else the first failing row's first failing test), or nothing.
    static std::optional<QString> launchRefusal(HandOff kind, const QList<QStringList> &tickedRows);
    // The window each launch button opens.
    static QString windowName(HandOff kind);
};

} // namespace tolva::search
