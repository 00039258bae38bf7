#pragma once
#include <QList>
#include <QSet>
#include <QStringList>

// Merging of equal cells in the recipient grids: a cell merges with the one above when its
// column merges, its text equals the text above, and every cell to its left in the same row
// merges with the cell above it as well.
namespace tolva::history {

struct CellSpan
{
    int row = 0; // first data row of the span (0-based)
    int column = 0;
    int rowCount = 1;
    bool operator==(const CellSpan &) const = default;
};

// For each cell: does it merge with the cell above it?
QList<QList<bool>> mergesWithAbove(const QList<QStringList> &rows, const QSet<int> &mergeColumns);
// The spans of more than one row, in column order, then row order.
QList<CellSpan> mergedSpans(const QList<QStringList> &rows, const QSet<int> &mergeColumns);

} // namespace tolva::history
