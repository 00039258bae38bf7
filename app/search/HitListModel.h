#pragma once
#include "common/RowSet.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The workbench's hit list: one row per customer of the search, 25 texts per row in the column
// order the mail, label and FAX windows read (SelCustList), and the row's tick. Sorting moves
// each tick with its row. The model keeps the rows as read and makes a text when it is asked for.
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
    // The rows as read.
    const RowSet &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By the text of the column; rows of equal text keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The 25 texts of a shown row, or one of them.
    QStringList texts(int row) const;
    QString text(int row, int column) const;
    bool isTicked(int row) const { return m_ticked[statementRow(row)] != 0; }
    // A tick with its look: "*" in column 0 and the sub-items bold in &HC00000, or neither.
    void setTicked(int row, bool ticked);
    // The ticked rows in display order, each its 25 texts.
    QList<QStringList> tickedRows() const;
    // The shown rows that are ticked, in display order.
    std::vector<int> tickedShownRows() const;
    int tickedCount() const;

private:
    size_t statementRow(int row) const { return size_t(m_order.at(size_t(row))); }
    QString textOf(size_t statementRow, int column) const;

    RowSet m_rows;
    int m_index[kColumns] {}; // the SELECT's column of each list column, -1 for none
    int m_custNo = -1;
    int m_zip = -1;
    std::vector<int> m_order; // the statement row of each shown row
    std::vector<char> m_ticked; // per statement row
    QStringList m_headers;
};

} // namespace tolva::search
