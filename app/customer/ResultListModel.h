#pragma once
#include "common/RowSet.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The customer window's result list: "No" (1..n in the statement's order), the customer number
// right-aligned in five characters, the name and its kana. Read-only. A header sort is kept and
// applied again to every later fill, as a list with sorting switched on does.
namespace tolva::customer {

class ResultListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNo = 0, ColCustNo = 1, ColKanji = 2, ColKana = 3, kColumns = 4 };

    explicit ResultListModel(QObject *parent = nullptr);

    // Replaces every row, in one reset, by the rows of a result-list statement (CustNo1,
    // CompName_Kanji1, CompName_Kana1), which the model keeps as read.
    void fill(RowSet rows);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By the text of the column; rows of equal text keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The rows as read.
    const RowSet &rows() const { return m_rows; }
    // The shown text of a cell.
    QString text(int row, int column) const;
    // The first shown row whose number text, trimmed, equals key; -1 when none.
    int rowOfNumber(const QString &key) const;

private:
    // Texts are made when the view asks for them: a fill copies nothing out of the rows.
    QString textOf(int statementRow, int column) const;
    // Sorts by the kept column and order; the new row of each old row.
    std::vector<int> sortRows();

    RowSet m_rows;
    int m_kanjiColumn = -1;
    int m_kanaColumn = -1;
    std::vector<qint64> m_custNo; // per statement row
    std::vector<int> m_order; // the statement row of each shown row
    int m_sortColumn = -1; // none until a header sort
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace tolva::customer
