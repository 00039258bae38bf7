#pragma once
#include <QList>
#include <QStringList>

// The search workbench's ticked rows, read by the windows the workbench opens (mail, labels,
// FAX). The workbench sets itself as the list while it is open.
namespace tolva {

class SelCustList
{
public:
    virtual ~SelCustList() = default;
    // The ticked rows in display order; each row the 25 column texts as shown, untrimmed.
    virtual QList<QStringList> rows() const = 0;

    // The list set last; by default an empty one.
    static SelCustList &instance();
    // Not owned; nullptr restores the empty list.
    static void set(SelCustList *list);
};

} // namespace tolva
