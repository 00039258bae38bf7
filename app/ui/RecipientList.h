#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QTreeWidget;

namespace tolva {

// One column of a list: its header and its width in twips; width 0 hides it.
struct ListColumn
{
    const char *header;
    int width;
};

// The recipient list of an output window (labels, FAX covers) bound to its column table and its
// count label "n件": one row per customer ticked in the search workbench, with an empty own text
// in a hidden column 0 and the window's sub-items from column 1 on, the first of them the running
// number (column 1, 500 twips, no header).
class RecipientList
{
public:
    // columns: those after the running number.
    RecipientList(QTreeWidget *list, QLabel *count, const QList<ListColumn> &columns);

    QTreeWidget *list() const { return m_list; }

    // Empties the count and the list and sets the columns of the table.
    void reset();
    // The list afresh from the ticked workbench rows: subItems(n, hit) gives the n-th row (from 1).
    // Rows added before an error stay, and the count keeps its text.
    void loadTicked(const std::function<QStringList(int, const QStringList &)> &subItems);
    // The first max rows (all when max < 0), each made from its sub-items by R::fromSubItems.
    template <typename R>
    QList<R> rows(int max = -1) const
    {
        QList<R> list;
        for (const QStringList &t : subItemRows(max))
            list << R::fromSubItems(t);
        return list;
    }
    // The sub-items of the selected row, or of the first when none is selected; empty without rows.
    QStringList currentSubItems() const;
    int rowCount() const;

private:
    QList<QStringList> subItemRows(int max) const;

    QTreeWidget *m_list;
    QLabel *m_count;
    QList<ListColumn> m_columns;
};

} // namespace tolva
