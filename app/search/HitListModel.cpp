#include "search/HitListModel.h"

#include "common/VbColor.h"

#include <QFont>

#include <algorithm>

namespace tolva::search {

namespace {

// Aliases of the workbench SELECT for the columns 3 to 24 (columns 0, 1, 2 and 12 are made here).
const char *const kAliases[HitListModel::kColumns]
    = {nullptr, nullptr, nullptr, "CustType1", "CustClass1", "CompName_Kanji1", "Post1", "Tanto1", "tel11",
        "tel21", "email1", "fax1", nullptr, "Todo1", "addr11", "addr21", "addr31", "GyoDai1", "sex1",
        "birthday1", "MailNo_Flg1", "FAXNo_Flg1", "DMNo_Flg1", "biko1", "GyoSho1"};

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

HitListModel::HitListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_headers.resize(kColumns);
}

void HitListModel::fill(const RowSet &rows)
{
    beginResetModel();
    m_rows.clear(); // before the new rows are made: two lists of 50,000 rows at once cost 75 MB
    m_rows.reserve(rows.count());
    if (!rows.isEmpty()) {
        const RowView first = rows.row(0);
        int index[kColumns];
        for (int c = 0; c < kColumns; ++c)
            index[c] = kAliases[c] ? first.indexOf(QString::fromLatin1(kAliases[c])) : -1;
        const int custNo = first.indexOf(QStringLiteral("CustNo1"));
        const int zip = first.indexOf(QStringLiteral("ZipCD1"));
        const QString mark = QStringLiteral("〒");
        int n = 0;
        for (const RowView &r : rows) {
            Row row;
            row.texts.resize(kColumns);
            QString *t = row.texts.data();
            t[1] = QString::number(++n);
            t[2] = QString::number(r.value(custNo).toLongLong()).rightJustified(6, QLatin1Char('0'));
            for (int c = 3; c < kColumns; ++c) {
                if (c == 12) {
                    const QString code = textOf(r.value(zip));
                    if (!code.isEmpty())
                        t[c] = mark + code;
                } else if (index[c] >= 0) {
                    t[c] = textOf(r.value(index[c]));
                }
            }
            m_rows.append(std::move(row));
        }
    }
    endResetModel();
}

void HitListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void HitListModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    m_headers.resize(kColumns);
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int HitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.texts.at(index.column());
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(r.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::FontRole:
        if (r.ticked && index.column() > 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return index.column() > 0 ? QVariant(vbColor(r.ticked ? 0xC00000 : 0x000000)) : QVariant();
    case Qt::TextAlignmentRole:
        return (index.column() >= 20 && index.column() <= 22) ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

bool HitListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags HitListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant HitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void HitListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> positions(m_rows.size());
    for (int i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const int c = m_rows.at(a).texts.at(column).compare(m_rows.at(b).texts.at(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int i = 0; i < positions.size(); ++i) {
        newRowOf[positions.at(i)] = i;
        sorted << std::move(m_rows[positions.at(i)]);
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newRowOf.at(i.row()), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HitListModel::setTicked(int row, bool ticked)
{
    Row &r = m_rows[row];
    if (r.ticked == ticked && r.texts.at(0) == (ticked ? QStringLiteral("*") : QString()))
        return;
    r.ticked = ticked;
    r.texts[0] = ticked ? QStringLiteral("*") : QString();
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

QList<QStringList> HitListModel::tickedRows() const
{
    QList<QStringList> out;
    for (const Row &r : m_rows)
        if (r.ticked)
            out << r.texts;
    return out;
}

int HitListModel::tickedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.ticked; }));
}

} // namespace tolva::search
