#pragma once
#include <QObject>
#include <QString>

class QAbstractItemView;
class QModelIndex;

namespace tolva {

// A list cell too narrow for its value paints it cut with "…"; pointing at it shows the whole
// value in a tool tip, as the program's cut boxes do. A cell with a tip of its own keeps it.
class ElidedCellTips : public QObject
{
public:
    // For the whole program, once; later calls do nothing.
    static void install();
    // The whole value of a cell the view paints cut; empty when it fits or the cell has a tip of
    // its own.
    static QString tipFor(const QAbstractItemView *view, const QModelIndex &index);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tolva
