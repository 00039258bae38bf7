/*
 * Gives a view the workbench hit list and its ticks. `fill` keeps the `RowSet` unchanged and
 * finds, by alias, the SELECT column behind each list column. `textOf` then builds each text when
 * it is asked for. Shown rows map to statement rows through `m_order`, which `sort` rearranges,
 * while ticks are kept per statement row so they travel with their rows. `data`, `text`, `texts`
 * and the tick queries all resolve rows through `statementRow`.
 */
#include "search/HitListModel.h"

#include "common/ListText.h"
#include "common/VbColor.h"

#include <QFont>

#include <algorithm>
#include <numeric>

namespace tolva::search {

namespace {

// Aliases of the workbench SELECT for the columns 3 to 24 (columns 0, 1, 2 and 12 are made here).
const char *const kAliases[HitListModel::kColumns]
    = {nullptr, nullptr, nullptr, "CustType1", "CustClass1", "CompName_Kanji1", "Post1", "Tanto1", "tel11",
        "tel21", "email1", "fax1", nullptr, "Todo1", "addr11", "addr21", "addr31", "GyoDai1", "sex1",
        "birthday1", "MailNo_Flg1", "FAXNo_Flg1", "DMNo_Flg1", "biko1", "GyoSho1"};

} // namespace

HitListModel::HitListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Pads the headers to 25 empty entries, so `headerData` stays in range before `setHeaders` is
    // called.
    m_headers.resize(kColumns);
}

void HitListModel::fill(const RowSet &rows)
{
    beginResetModel();
    m_rows = RowSet(); // the old rows go before the new ones are kept
    m_order.clear();
    m_ticked.clear();
    m_rows = rows;
    // Columns 0, 1, 2 and 12 have no alias and get -1, and an alias missing from the SELECT also
    // gets -1 and shows empty text.
    for (int c = 0; c < kColumns; ++c)
        m_index[c] = kAliases[c] ? rows.indexOf(QString::fromLatin1(kAliases[c])) : -1;
    m_custNo = rows.indexOf(QStringLiteral("CustNo1"));
    m_zip = rows.indexOf(QStringLiteral("ZipCD1"));
    // Starts as 0 to n-1, so shown row r is statement row r until `sort` runs, and every row
    // starts unticked.
    m_order.resize(size_t(rows.count()));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_ticked.assign(size_t(rows.count()), 0);
    endResetModel();
}

void HitListModel::clear()
{
    beginResetModel();
    m_rows = RowSet();
    // With no rows, `rowCount` is zero, so the stale `m_index` values are never read.
    m_order = {};
    m_ticked = {};
    endResetModel();
}

QString HitListModel::textOf(size_t s, int column) const
{
    switch (column) {
    case 0:
        return m_ticked[s] ? QStringLiteral("*") : QString();
    case 1:
        // Numbers by statement row, so after sorting each number stays with its row instead of
        // being renumbered.
        return QString::number(s + 1);
    case 2:
        // Customer number 42 shows as "000042", and a SELECT without CustNo1 gives "000000";
        // longer numbers are not cut.
        return QString::number(m_custNo < 0 ? 0 : m_rows.value(int(s), m_custNo).toLongLong())
            .rightJustified(6, QLatin1Char('0'));
    case 12: {
        const QString code = m_zip < 0 ? QString() : m_rows.text(int(s), m_zip);
        // An empty postal code stays empty instead of showing the mark alone.
        return code.isEmpty() ? code : QStringLiteral("〒") + code;
    }
    default:
        return m_index[column] < 0 ? QString() : m_rows.text(int(s), m_index[column]);
    }
}

QString HitListModel::text(int row, int column) const
{
    return textOf(statementRow(row), column);
}

QStringList HitListModel::texts(int row) const
{
    const size_t s = statementRow(row);
    QStringList out;
    out.reserve(kColumns);
    for (int c = 0; c < kColumns; ++c)
        out << textOf(s, c);
    return out;
}

void HitListModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    m_headers.resize(kColumns);
    // The list is padded or cut to exactly 25 entries.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int HitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int HitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_order.size())
        return {};
    const size_t s = statementRow(index.row());
    const bool ticked = m_ticked[s] != 0;
    switch (role) {
    case Qt::DisplayRole:
        // Remarks keep their line breaks in the data; a row shows one line.
        return oneLineText(textOf(s, index.column()));
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::FontRole:
        if (ticked && index.column() > 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        // Columns 1 to 24 take 0xC00000 when ticked and 0x000000 otherwise; column 0 keeps the
        // view's default.
        return index.column() > 0 ? QVariant(vbColor(ticked ? 0xC00000 : 0x000000)) : QVariant();
    case Qt::TextAlignmentRole:
        // Centres columns 20 to 22, which show MailNo_Flg1, FAXNo_Flg1 and DMNo_Flg1.
        return (index.column() >= 20 && index.column() <= 22) ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

bool HitListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // A check from the view goes through `setTicked`, so the row's look is updated along with the
    // tick.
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
    // Taken before `m_order` changes, so each persistent index can still be resolved to its
    // statement row.
    const QModelIndexList before = persistentIndexList();
    // Keys per statement row, so that each text is made once.
    std::vector<QString> keys(m_order.size());
    for (size_t s = 0; s < keys.size(); ++s)
        keys[s] = textOf(s, column);
    std::vector<int> sorted = m_order;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        // `QString::compare` works by UTF-16 code unit, so column 2's zero-padded numbers sort
        // numerically.
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        // `stable_sort` keeps rows with equal keys in their previous shown order.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    keys = {};
    std::vector<int> shownRowOf(m_order.size()); // per statement row
    // Builds the inverse of `sorted`, giving the new shown row of each statement row.
    for (size_t i = 0; i < sorted.size(); ++i)
        shownRowOf[size_t(sorted[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(shownRowOf[statementRow(i.row())], i.column());
    m_order = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HitListModel::setTicked(int row, bool ticked)
{
    char &t = m_ticked[statementRow(row)];
    // Nothing happens and no signal is sent when the tick is unchanged.
    if ((t != 0) == ticked)
        return;
    t = ticked ? 1 : 0;
    // Covers the whole row, because the font and colour of every column depend on the tick.
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

QList<QStringList> HitListModel::tickedRows() const
{
    QList<QStringList> out;
    // Walks shown rows rather than statement rows, so the result follows the display order.
    for (int r = 0; r < int(m_order.size()); ++r)
        if (isTicked(r))
            out << texts(r);
    return out;
}

std::vector<int> HitListModel::tickedShownRows() const
{
    std::vector<int> out;
    for (int r = 0; r < int(m_order.size()); ++r)
        if (isTicked(r))
            out.push_back(r);
    return out;
}

int HitListModel::tickedCount() const
{
    // Counts per statement row, so the shown order makes no difference.
    return int(std::count(m_ticked.begin(), m_ticked.end(), char(1)));
}

} // namespace tolva::search
