/*
 * Keeps the checked rows of an import in one text buffer, with one end offset per stored text, and
 * serves them to a Qt view. Appending rows touches no view; only publish() resets the model so
 * that they show. setHeaders and clear also reset the model, and both drop every row. Each shown
 * row maps through m_order to a kept row. So sort only reorders m_order and moves the persistent
 * indexes, and a text is cut out of the buffer, or taken from m_long, whenever data, row or text
 * asks for it.
 */
#include "maintenance/ImportPreviewModel.h"

#include "common/VbColor.h"

#include <QFont>

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace tolva {

ImportPreviewModel::ImportPreviewModel(QObject *parent) : QAbstractTableModel(parent) { }

void ImportPreviewModel::setHeaders(const QStringList &headers)
{
    beginResetModel();
    dropRows();
    m_headers = headers;
    // The columns are fixed at kColumns: a shorter list is padded with empty titles and a longer
    // one is cut.
    m_headers.resize(kColumns);
    endResetModel();
}

void ImportPreviewModel::clear()
{
    beginResetModel();
    dropRows();
    endResetModel();
}

// Emits nothing itself, so it is called only between beginResetModel and endResetModel; it empties
// m_order too, so no rows show until the next publish.
void ImportPreviewModel::dropRows()
{
    m_texts = QString();
    m_ends = {};
    m_long = {};
    m_verdicts = {};
    m_order = {};
}

void ImportPreviewModel::append(const ImportRow &row)
{
    // Position 0 is not stored: textOf rebuilds it from the kept row's index.
    for (int c = 1; c <= kStored; ++c) {
        const QString text = row.text(c);
        if (text.size() > kLongText) {
            // A long text adds nothing to the buffer, so its end equals the previous end and gives
            // an empty slice; its key is m_ends.size() before the push, which is its stored-text
            // index.
            m_long.insert(qsizetype(m_ends.size()), text); // shared, not copied
        } else {
            // Ends are quint32, so the check comes before the append: every stored end stays
            // exact, and the throw leaves the buffer as it was.
            if (m_texts.size() + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
                throw std::runtime_error("インポートファイルが大きすぎます。");
            m_texts += text;
        }
        m_ends.push_back(quint32(m_texts.size()));
    }
    // m_order is not extended here, which is why appended rows stay hidden until publish.
    m_verdicts.push_back(quint8(row.verdict));
}

void ImportPreviewModel::publish()
{
    beginResetModel();
    // The slack of the growing buffers goes back: a large preview keeps what it holds.
    m_texts.squeeze();
    m_ends.shrink_to_fit();
    m_verdicts.shrink_to_fit();
    m_order.resize(m_verdicts.size());
    // Fills m_order with 0, 1, …, n-1, for example 0, 1, 2 for three rows, so any earlier sort is
    // dropped.
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

QString ImportPreviewModel::textOf(size_t keptRow, int column) const
{
    // For example, kept row 5 shows 7.
    if (column == 0)
        return QString::number(keptRow + 2); // the first record is line 2 of the file's rows
    if (column < 1 || column > kStored)
        return {};
    // Texts lie row after row with 25 per row: kept row 2, column 3 is cell 2*25+2 = 52, and it
    // starts where cell 51 ends.
    const size_t cell = keptRow * kStored + size_t(column - 1);
    const qsizetype start = cell == 0 ? 0 : qsizetype(m_ends[cell - 1]);
    const qsizetype end = qsizetype(m_ends[cell]);
    // An empty slice is either an empty text or a long one, so m_long is searched only then; a hit
    // is returned whole, not cut.
    if (end == start && !m_long.isEmpty()) {
        const auto it = m_long.constFind(qsizetype(cell));
        if (it != m_long.constEnd())
            return *it;
    }
    return QString(m_texts.constData() + start, end - start);
}

ImportRow ImportPreviewModel::row(int shownRow) const
{
    // kept() uses vector::at, so a shown row outside the published rows throws std::out_of_range.
    const size_t k = kept(shownRow);
    ImportRow out;
    out.cells.reserve(kColumns);
    for (int c = 0; c < kColumns; ++c)
        out.cells << textOf(k, c);
    out.verdict = ImportRow::Verdict(m_verdicts[k]);
    return out;
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    // Checked before kept(), so the view's requests never reach the throwing lookup.
    if (!index.isValid() || size_t(index.row()) >= m_order.size())
        return {};
    const size_t k = kept(index.row());
    const auto verdict = ImportRow::Verdict(m_verdicts[k]);
    switch (role) {
    case Qt::DisplayRole: {
        // A cell shows far fewer characters than this; laying out a text of millions took the
        // view seconds and hundreds of MiB. The row keeps the whole text.
        const QString text = textOf(k, index.column());
        // A 5000-character text shows as its first 4096 characters and U+2026.
        return text.size() > kLongText ? text.left(kLongText) + QChar(0x2026) : text;
    }
    case Qt::FontRole:
        // Only column 1 marks a verdict other than Ok; Ng and the other verdict get different
        // colours below.
        if (index.column() == 1 && verdict != ImportRow::Verdict::Ok) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (index.column() == 1 && verdict != ImportRow::Verdict::Ok)
            return vbColor(verdict == ImportRow::Verdict::Ng ? 0x0000FF : 0x0080FF);
        return {};
    case Qt::TextAlignmentRole:
        // Columns 21 to 23 are centred; the others keep the view's default.
        return index.column() >= 21 && index.column() <= 23 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ImportPreviewModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before m_order changes, because kept() of these rows has to be read through the old
    // order.
    const QModelIndexList before = persistentIndexList();
    // Keys per kept row, so that each text is made once.
    std::vector<QString> keys(m_order.size());
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k] = textOf(k, column);
    std::vector<int> sorted = m_order;
    // sorted starts as the current m_order, so stable_sort leaves rows of equal text in their
    // present shown order, not in file order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    keys = {};
    std::vector<int> shownRowOf(m_order.size()); // per kept row
    for (size_t i = 0; i < sorted.size(); ++i)
        shownRowOf[size_t(sorted[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(shownRowOf[kept(i.row())], i.column());
    m_order = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace tolva
