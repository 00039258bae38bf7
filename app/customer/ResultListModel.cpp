/*
 * Shows the rows of a result statement as four read-only columns through an index vector: m_order
 * maps each shown row to its statement row, so a sort permutes that vector and never the RowSet.
 * fill reads the customer numbers into m_custNo once, resets the shown order to the statement
 * order and then applies any kept header sort again. Cell text is built on demand by textOf from
 * the statement row. sort moves the views' persistent indexes using the map from old shown row to
 * new shown row that sortRows returns.
 */
#include "customer/ResultListModel.h"

#include "customer/CustomerRules.h"

#include <algorithm>
#include <numeric>

namespace tolva::customer {

ResultListModel::ResultListModel(QObject *parent) : QAbstractTableModel(parent) { }

void ResultListModel::fill(RowSet rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_custNo.clear();
    m_order.clear();
    if (!m_rows.isEmpty()) {
        // Columns by index, looked up once: by name per row costs more than reading the rows.
        const int custNo = m_rows.indexOf(QStringLiteral("CustNo1"));
        m_kanjiColumn = m_rows.indexOf(QStringLiteral("CompName_Kanji1"));
        m_kanaColumn = m_rows.indexOf(QStringLiteral("CompName_Kana1"));
        m_custNo.reserve(size_t(m_rows.count()));
        // A missing CustNo1 column gives index -1, and every row then gets number 0.
        for (int r = 0; r < m_rows.count(); ++r)
            m_custNo.push_back(custNo < 0 ? 0 : m_rows.value(r, custNo).toLongLong());
        // The shown order starts as the statement order: 0, 1, 2 and so on.
        m_order.resize(m_custNo.size());
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    // This runs inside the reset, so the returned row map is not needed: the reset drops every
    // index anyway.
    if (m_sortColumn >= 0)
        sortRows();
    endResetModel();
}

void ResultListModel::clear()
{
    beginResetModel();
    m_rows = RowSet();
    m_custNo.clear();
    m_order.clear();
    endResetModel();
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString ResultListModel::textOf(int statementRow, int column) const
{
    switch (column) {
    case ColNo:
        // The number comes from the statement row, not the shown row, so a row keeps its No
        // through any sort: statement row 4 shows "5" wherever it sorts.
        return QString::number(statementRow + 1);
    case ColCustNo:
        return resultNumberText(m_custNo[size_t(statementRow)]);
    default:
        // Every column past ColCustNo other than ColKanji reads the kana column.
        return m_rows.text(statementRow, column == ColKanji ? m_kanjiColumn : m_kanaColumn);
    }
}

QString ResultListModel::text(int row, int column) const
{
    // `row` is a shown row; vector::at throws std::out_of_range past the end.
    return textOf(m_order.at(size_t(row)), column);
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= m_order.size())
        return {};
    return textOf(m_order[size_t(index.row())], index.column());
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display texts are set here; every other request goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QString headers[kColumns] = {QStringLiteral("No"), QStringLiteral("顧客番号"),
        QStringLiteral("名前・会社名"), QStringLiteral("カナ")};
    return headers[section];
}

void ResultListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before m_order changes, because these indexes still hold the old shown rows.
    const QModelIndexList before = persistentIndexList();
    const std::vector<int> newRowOf = sortRows();
    QModelIndexList after;
    after.reserve(before.size());
    // Each index keeps its column and takes its row's new place.
    for (const QModelIndex &i : before)
        after << index(newRowOf[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> ResultListModel::sortRows()
{
    // Keys per statement row, so that each text is made once.
    std::vector<QString> keys(m_custNo.size());
    for (size_t r = 0; r < keys.size(); ++r)
        keys[r] = textOf(int(r), m_sortColumn);
    std::vector<int> sorted = m_order;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // QString::compare orders by UTF-16 code units, not by locale. The sort is stable, so rows
    // with equal text keep their current shown order in both directions.
    std::stable_sort(sorted.begin(), sorted.end(), [&keys, ascending](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return ascending ? c < 0 : c > 0;
    });
    // Example: m_order [2,0,1] sorted to [0,1,2] gives shownRowOf [0,1,2], then newRowOf [2,0,1];
    // old shown row 0 (statement row 2) moves to row 2.
    std::vector<int> shownRowOf(m_custNo.size()); // per statement row
    for (size_t i = 0; i < sorted.size(); ++i)
        shownRowOf[size_t(sorted[i])] = int(i);
    std::vector<int> newRowOf(m_order.size()); // per old shown row
    for (size_t i = 0; i < m_order.size(); ++i)
        newRowOf[i] = shownRowOf[size_t(m_order[i])];
    m_order = std::move(sorted);
    return newRowOf;
}

int ResultListModel::rowOfNumber(const QString &key) const
{
    // The number column shows digits without leading zeros; any other key matches no row.
    bool ok = false;
    // The key must equal the plain decimal text of its value: "007" reads as 7, but "7" differs
    // from "007", so it gives -1.
    const qint64 n = key.toLongLong(&ok);
    if (!ok || QString::number(n) != key)
        return -1;
    // The search walks the shown order, so the first match is the top one on the screen.
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_custNo[size_t(m_order[i])] == n)
            return int(i);
    }
    return -1;
}

} // namespace tolva::customer
