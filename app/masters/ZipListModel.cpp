/*
 * A read-only four-column table model over a RowSet of postal rows, plus a delegate that blanks
 * repeated cells. The model turns the raw code into a postal-code display when a cell is shown.
 * The delegate asks the model, through sameAsAbove, whether a cell's shown text equals the one
 * above it. The merged look therefore only covers runs of equal values that sit next to each other
 * in the row order given to setRows.
 */
#include "masters/ZipListModel.h"

namespace tolva {

void ZipListModel::setRows(RowSet rows)
{
    // The whole set is replaced at once, so a model reset is used rather than row-by-row inserts.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ZipListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int ZipListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QString ZipListModel::text(int row, int column) const
{
    if (column == 0) {
        const QString postNo = m_rows.text(row, 0);
        // The first three and last four characters are shown with a hyphen between them, so
        // 1000001 is shown as 〒100-0001.
        return QStringLiteral("〒") + postNo.left(3) + QLatin1Char('-') + postNo.right(4);
    }
    return m_rows.text(row, column);
}

QVariant ZipListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant ZipListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const heads[] = {"郵便番号", "都道府県", "市町村", "町名"};
    // Sections outside 0 to 3 give an empty QVariant instead of reading past the array.
    return section >= 0 && section < 4 ? QString::fromUtf8(heads[section]) : QVariant();
}

bool ZipListModel::sameAsAbove(const QModelIndex &index) const
{
    // The first row has nothing above it. The town column (3) is never blanked, so only the code,
    // prefecture and city columns merge.
    if (index.row() == 0 || index.column() > 2)
        return false;
    // This compares the shown text, so for column 0 it compares the formatted codes.
    return text(index.row(), index.column()) == text(index.row() - 1, index.column());
}

void ZipMergeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *model = qobject_cast<const ZipListModel *>(index.model());
    if (model && model->sameAsAbove(index)) {
        option->text.clear();
        // Both the text and the HasDisplay flag are cleared, so the style draws no text for the
        // repeat. The cell's background and selection are still painted from the rest of the
        // option.
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
}

} // namespace tolva
