#pragma once
// The search of the mailbox and orders lists ("Вверх" / "Вниз"): a cell matches when
// the search text occurs in it (case-sensitive; an empty text matches nothing). The
// walk goes from the row next to the selection to the end of the grid in the chosen
// direction and does not stop at a match, so the row left selected is the last match
// met: the one farthest from the start.
#include <QString>

#include <functional>

namespace xr::search {

enum class Direction { Up, Down };

// The text of a cell (col, row); rows 1.. are data rows.
using CellText = std::function<QString(int col, int row)>;

// The row the search selects, or 0 when nothing matches (the selection stays).
// rowCount counts the header row as the grids do; columns firstCol..lastCol are tested.
int FindRow(const CellText &cell, int rowCount, int firstCol, int lastCol, int from, Direction direction,
            const QString &text);

// The search on a grid (TStringGrid, or anything with Cells, RowCount, Row, SelectRow
// and SetTopRow): from the top of its selection; the row found becomes the selection
// and the top row. Only the highlight moves. Returns the row, 0 when nothing changed.
template <class Grid>
int SearchGrid(Grid &grid, int firstCol, int lastCol, Direction direction, const QString &text)
{
    const int row = FindRow([&grid](int c, int r) { return grid.Cells(c, r); }, grid.RowCount(), firstCol, lastCol,
                            grid.Row(), direction, text);
    if (row > 0) {
        grid.SelectRow(row);
        grid.SetTopRow(row);
    }
    return row;
}

} // namespace xr::search
