#pragma once
#include "masters/ZipMaster.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace tolva {

// The postal-code list: rows read once, "〒123-4567" formed when shown.
class ZipListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(RowSet rows); // ZipMaster::list(), kept as read
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whether the cell repeats the one above it (merged look of the first three columns).
    bool sameAsAbove(const QModelIndex &index) const;

private:
    QString text(int row, int column) const;
    RowSet m_rows;
};

// Blanks a cell of the first three columns that repeats the cell above it.
class ZipMergeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The repeat's text is left out of the option the cell is painted from (blanking it in
    // paint() had no effect on Qt 6.4).
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace tolva
