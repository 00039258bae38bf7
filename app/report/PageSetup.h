#pragma once
#include <QPageLayout>
#include <QPageSize>
#include <QSize>

namespace tolva::report {

// Paper and margins of a layout. The paper is always named by the layout, never taken from
// a printer's default, so a list prints the same on every PC.
struct PageSetup
{
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int leftMargin = 1440; // twips
    int topMargin = 1440;
    int rightMargin = 1440;
    int bottomMargin = 1440;

    // Paper width and height in twips, turned for the orientation.
    QSize paperTwips() const;
};

} // namespace tolva::report
