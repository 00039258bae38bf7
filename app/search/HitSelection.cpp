/*
 * Decides whether a hit-list row suits a mail, label (Dm) or FAX hand-off, which warning a launch
 * button shows for the ticked rows, and which window each launch opens. fits only dispatches to
 * the header's row predicates. launchRefusal walks the ticked rows against a constant table of
 * checks per kind, whose positions and marks mirror those predicates, and stops at the first
 * failure. Nothing here holds state, so the calls can come in any order.
 */
#include "search/HitSelection.h"

namespace tolva::search {

namespace {

// The two halves are joined with CRLF, so a message box shows the problem on one line and the
// request on the next.
QString warning(const char *first, const char *second)
{
    return QString::fromUtf8(first) + QStringLiteral("\r\n") + QString::fromUtf8(second);
}

// One launch check. With mark set, the text at position must equal "○" exactly; without it, the
// text must only be non-empty, so blanks pass.
struct Test
{
    int position;
    bool mark; // the position must read "○" (else: must not be empty)
    const char *first;
    const char *second;
};

// Table order is check order within a row. A row lacking both the address at 10 and the mark at 20
// reports the address warning.
const Test kMailTests[] = {
    {10, false, "メールアドレスが設定されていないお客様が選択されています。",
        "メールアドレスが設定されているお客様だけを選択してください。"},
    {20, true, "メール送付不要のお客様が選択されています。",
        "メール送付不要が指定されていないお客様だけを選択してください。"},
};
// Mirrors dmable: positions 13 and 14 must be non-empty and 22 must hold the mark.
const Test kDmTests[] = {
    {13, false, "都道府県が設定されていないお客様が選択されています。",
        "都道府県が設定されているお客様だけを選択してください。"},
    {14, false, "市区町村が設定されていないお客様が選択されています。",
        "市区町村が設定されているお客様だけを選択してください。"},
    {22, true, "ＤＭ不要のお客様が選択されています。",
        "ＤＭ不要が指定されていないお客様だけを選択してください。"},
};
const Test kFaxTests[] = {
    {11, false, "FAX番号が設定されていないお客様が選択されています。",
        "FAX番号が設定されているお客様だけを選択してください。"},
    {21, true, "FAX送付不要のお客様が選択されています。",
        "FAX送付不要が指定されていないお客様だけを選択してください。"},
};

} // namespace

bool HitSelection::fits(HandOff kind, const QStringList &row)
{
    switch (kind) {
    case HandOff::Mail:
        return mailable(row);
    case HandOff::Dm:
        return dmable(row);
    case HandOff::Fax:
        return faxable(row);
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

std::optional<QString> HitSelection::launchRefusal(HandOff kind, const QList<QStringList> &tickedRows)
{
    // With nothing ticked, this warning comes before any table is consulted.
    if (tickedRows.isEmpty()) {
        const char *second = kind == HandOff::Mail ? "メールを送信したいお客様にチェックを付けてください。"
            : kind == HandOff::Dm ? "ＤＭ宛名印刷をしたいお客様にチェックを付けてください。"
                                  : "FAX送信をしたいお客様にチェックを付けてください。";
        return warning("お客様が選択されていません。", second);
    }
    // Any kind other than Mail or Dm takes the FAX table; begin and end must pick the same table,
    // so both ternaries keep one order.
    const Test *begin = kind == HandOff::Mail ? std::begin(kMailTests)
        : kind == HandOff::Dm                 ? std::begin(kDmTests)
                                              : std::begin(kFaxTests);
    const Test *end = kind == HandOff::Mail ? std::end(kMailTests)
        : kind == HandOff::Dm               ? std::end(kDmTests)
                                            : std::end(kFaxTests);
    // Rows come first and tests second. With rows [fits, lacks 10] in Mail mode, the whole first
    // row passes and the second row returns the address warning.
    for (const QStringList &row : tickedRows)
        for (const Test *t = begin; t != end; ++t) {
            // QList::at needs a valid index, so every row must reach the largest position in its
            // table (22 for Dm).
            const QString &text = row.at(t->position);
            if (t->mark ? text != QStringLiteral("○") : text.isEmpty())
                return warning(t->first, t->second);
        }
    return std::nullopt;
}

// Names the window each launch button opens; an unknown value gives an empty name.
QString HitSelection::windowName(HandOff kind)
{
    switch (kind) {
    case HandOff::Mail:
        return QStringLiteral("F60_HC_Mail");
    case HandOff::Dm:
        return QStringLiteral("F70_HC_DM");
    case HandOff::Fax:
        return QStringLiteral("F80_HC_FAX");
    }
    return {};
}

} // namespace tolva::search
