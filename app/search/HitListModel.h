#pragma once
#include "common/RowSet.h"

#include <QAbstractTableModel>
#include <QStringList>

// The workbench's hit list: one row per customer of the search, 25 texts per row in the column
// order the mail, label and FAX windows read (SelCustList), and the row's tick. Sorting moves
// each tick with its row.
namespace tolva::search {

class HitListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 25;

    explicit HitListModel(QObject *parent = nullptr);

    // The rows of the workbench SELECT, unticked, in its order (column 1 numbers them).
    void fill(const RowSet &rows);
    void clear();
    void setHeaders(const QStringList &headers);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By the text of the column; rows of equal text keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const QStringList &texts(int row) const { return m_rows.at(row).texts; }
    bool isTicked(int row) const { return m_rows.at(row).ticked; }
    // A tick with its look: "*" in column 0 and the sub-items bold in &HC00000, or neither.
    void setTicked(int row, bool ticked);
    // The ticked rows in display order, each its 25 texts.
    QList<QStringList> tickedRows() const;
    int tickedCount() const;

private:
    struct Row
    {
        QStringList texts;
        bool ticked = false;
    };
    QList<Row> m_rows;
    QStringList m_headers;
};

} // namespace tolva::search
