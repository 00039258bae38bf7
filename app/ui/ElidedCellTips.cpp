/*
 * Shows a tool tip with a list cell's whole text when the view paints that text cut. One
 * application-wide filter catches tool tip events on item view viewports. tipFor rebuilds the
 * cell's style option through a delegate and measures the text against the space the style gives
 * it.
 */
#include "ui/ElidedCellTips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace tolva {

namespace {

// The text and features a cell paints with, as the standard delegate reads them from the model.
class CellOption : public QStyledItemDelegate
{
public:
    QStyleOptionViewItem of(const QAbstractItemView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.font = view->font();
        opt.fontMetrics = view->fontMetrics();
        opt.rect = view->visualRect(index);
        const QSize icon = view->iconSize();
        // A view with no icon size set falls back to the style's small icon size.
        if (icon.isValid())
            opt.decorationSize = icon;
        else {
            const int side = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
            opt.decorationSize = QSize(side, side);
        }
        initStyleOption(&opt, index);
        return opt;
    }
};

} // namespace

void ElidedCellTips::install()
{
    static bool installed = false;
    // Without an application nothing is marked, so a call made once one exists still installs the
    // filter.
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ElidedCellTips(qApp));
}

QString ElidedCellTips::tipFor(const QAbstractItemView *view, const QModelIndex &index)
{
    if (!view || !index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
        return {};
    if (view->textElideMode() == Qt::ElideNone)
        return {};
    const QStyleOptionViewItem opt = CellOption().of(view, index);
    if (opt.text.isEmpty() || opt.rect.isEmpty())
        return {};
    // Where the style paints the text, less the margins it keeps on both sides.
    QStyle *style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    // Example: a text 120 px wide, a text rect 124 px wide and a focus margin of 2 leave 124 − 2 ×
    // 3 = 118 px, so the text counts as cut and the tip shows.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return QFontMetrics(opt.font).horizontalAdvance(opt.text) > textRect.width() - 2 * margin ? opt.text
                                                                                              : QString();
}

bool ElidedCellTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    // Tool tip events go to the viewport, whose parent is the view; any other widget is left
    // alone.
    auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
    if (!view || view->viewport() != watched)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = tipFor(view, view->indexAt(help->pos()));
    if (tip.isEmpty())
        return false; // the view's own: a cell's tip, or none
    // Passing the cell's rect makes the tip close once the pointer leaves that cell.
    QToolTip::showText(
        help->globalPos(), tip, view->viewport(), view->visualRect(view->indexAt(help->pos())));
    return true;
}

} // namespace tolva
