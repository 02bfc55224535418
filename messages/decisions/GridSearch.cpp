#include "GridSearch.h"

namespace xr::search {

int FindRow(const CellText &cell, int rowCount, int firstCol, int lastCol, int from, Direction direction,
            const QString &text)
{
    if (text.isEmpty())
        return 0;
    const int step = direction == Direction::Up ? -1 : 1;
    int selected = 0;
    for (int row = from + step; row >= 1 && row < rowCount; row += step) {
        for (int col = firstCol; col <= lastCol; ++col) {
            if (cell(col, row).contains(text)) {
                selected = row;
                break; // further matches in the same row select the same row again
            }
        }
    }
    return selected;
}

} // namespace xr::search
