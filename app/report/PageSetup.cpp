/*
 * Converts the layout's named paper size from millimetres to twips, swapping width and height for
 * landscape.
 */
#include "report/PageSetup.h"

#include "report/ReportItems.h"

namespace tolva::report {

QSize PageSetup::paperTwips() const
{
    const QSizeF mm = QPageSize::size(paper, QPageSize::Millimeter);
    QSize t(mmToTwips(mm.width()), mmToTwips(mm.height()));
    if (orientation == QPageLayout::Landscape)
        t.transpose();
    return t;
}

} // namespace tolva::report
