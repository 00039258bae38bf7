/*
 * Works out which cells of a recipient grid merge, in two passes. mergesWithAbove marks each cell,
 * then mergedSpans turns every run of marked cells in one column into a span.
 */
#include "history/GridMerge.h"

namespace tolva::history {

QList<QList<bool>> mergesWithAbove(const QList<QStringList> &rows, const QSet<int> &mergeColumns)
{
    QList<QList<bool>> merges;
    merges.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QList<bool> m;
        // True at each row start, so the first column depends only on its own text. A single cell
        // that does not merge stops every cell to its right.
        bool leftMerges = true;
        for (int c = 0; c < rows.at(r).size(); ++c) {
            // Row 0 never merges, and neither does a cell past the end of the row above.
            const bool equal = r > 0 && c < rows.at(r - 1).size() && rows.at(r).at(c) == rows.at(r - 1).at(c);
            const bool joins = leftMerges && mergeColumns.contains(c) && equal;
            m << joins;
            leftMerges = joins;
        }
        merges << m;
    }
    return merges;
}

QList<CellSpan> mergedSpans(const QList<QStringList> &rows, const QSet<int> &mergeColumns)
{
    const QList<QList<bool>> m = mergesWithAbove(rows, mergeColumns);
    int columns = 0;
    for (const QStringList &r : rows)
        columns = std::max(columns, int(r.size()));
    QList<CellSpan> spans;
    for (int c = 0; c < columns; ++c) {
        int r = 0;
        while (r < rows.size()) {
            int end = r + 1;
            // A span starts at a non-merging cell and takes each following merging cell. For
            // example, rows A,a / A,b / A,b give column 1 one span from row 1 of two rows.
            while (end < rows.size() && c < m.at(end).size() && m.at(end).at(c))
                ++end;
            if (end - r > 1)
                spans << CellSpan {r, c, end - r};
            r = end;
        }
    }
    return spans;
}

} // namespace tolva::history
