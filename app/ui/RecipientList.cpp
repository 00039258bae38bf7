/*
 * Binds a tree widget and a count label to a column table, to which the constructor prepends two
 * columns: a hidden empty one and the width-500 running-number column. reset rebuilds headers and
 * widths, and loadTicked fills rows from SelCustList. The readers return each row's texts from
 * column 1 on, so callers never see column 0.
 */
#include "ui/RecipientList.h"

#include "common/SelCustList.h"
#include "ui/Look.h"

#include <QLabel>
#include <QTreeWidget>

namespace tolva {

namespace {

// The item's own texts, so a row reads the same whatever the columns.
QStringList subItemsOf(const QTreeWidgetItem *it)
{
    // Column 0 is skipped: it holds the empty own text every row gets in loadTicked.
    QStringList t;
    for (int c = 1; c < it->columnCount(); ++c)
        t << it->text(c);
    return t;
}

} // namespace

RecipientList::RecipientList(QTreeWidget *list, QLabel *count, const QList<ListColumn> &columns)
    : m_list(list), m_count(count), m_columns(QList<ListColumn> {{"", 0}, {"", 500}} + columns)
{
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
}

void RecipientList::reset()
{
    m_count->clear();
    m_list->clear();
    const int n = int(m_columns.size());
    m_list->setColumnCount(n);
    QStringList headers;
    for (const ListColumn &c : m_columns)
        headers << QString::fromUtf8(c.header);
    m_list->setHeaderLabels(headers);
    for (int i = 0; i < n; ++i) {
        m_list->setColumnWidth(i, tw(m_columns[i].width));
        // Width 0 both sizes and hides a column, so the prepended column 0 never shows.
        m_list->setColumnHidden(i, m_columns[i].width == 0);
    }
}

void RecipientList::loadTicked(const std::function<QStringList(int, const QStringList &)> &subItems)
{
    m_list->clear();
    int n = 0;
    for (const QStringList &hit : SelCustList::instance().rows())
        new QTreeWidgetItem(m_list, QStringList {QString()} + subItems(++n, hit));
    m_count->setText(QStringLiteral("%1件").arg(m_list->topLevelItemCount()));
}

QList<QStringList> RecipientList::subItemRows(int max) const
{
    QList<QStringList> rows;
    const int n = m_list->topLevelItemCount();
    // max < 0 means no limit; max 0 gives an empty list.
    for (int i = 0; i < n && (max < 0 || i < max); ++i)
        rows << subItemsOf(m_list->topLevelItem(i));
    return rows;
}

QStringList RecipientList::currentSubItems() const
{
    if (m_list->topLevelItemCount() == 0)
        return {};
    // Falls back to the first row when no item is current.
    return subItemsOf(m_list->currentItem() ? m_list->currentItem() : m_list->topLevelItem(0));
}

int RecipientList::rowCount() const
{
    return m_list->topLevelItemCount();
}

} // namespace tolva
