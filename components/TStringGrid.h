#pragma once
// TStringGrid: the console's grid of text cells, addressed as the windows describe it:
// cells by column and row, row 0 the fixed header row, optionally column 0 a fixed
// first column, whole-row selection, a top row. Built on a Qt model and view; the cells
// of a row are kept together in one string, so a grid of 100,000 rows costs one string
// per row, not a widget or a string per cell.
//
// Rows are counted as the windows count them: RowCount() includes the header row, and
// data row r (r >= 1) is the r-th row under the header.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <initializer_list>
#include <span>
#include <vector>

class TStringGridModel;

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    // colCount columns (fixed column included), rowCount rows (header included);
    // fixedCols is 0 or 1. The element name is the objectName, the title the
    // accessible name.
    TStringGrid(QWidget *parent, const char *name, const QString &title, int colCount, int rowCount,
                int fixedCols);
    ~TStringGrid() override;

    int ColCount() const { return colCount_; }
    int FixedCols() const { return fixedCols_; }
    int RowCount() const;
    // Sets the number of rows, header included (at least 2): grows with empty rows or
    // drops rows from the end.
    void SetRowCount(int rows);
    // Grows to `rows` rows when shorter; never shrinks.
    void GrowTo(int rows);

    // The text of a cell; empty outside the grid.
    QString Cells(int col, int row) const;
    // Sets a cell; a cell outside the grid is ignored.
    void SetCells(int col, int row, const QString &text);
    // Sets the cells of one row from column 0 on (missing ones empty).
    void SetRow(int row, const QStringList &cells);
    // The same from views of the texts, without a list or a copy per cell (bulk fills).
    void SetRowViews(int row, std::span<const QStringView> cells);
    // Empties the cells of columns firstCol.. in the rows firstRow.. (header row
    // included when firstRow is 0).
    void ClearCells(int firstCol, int firstRow);

    // The widths the window gives its columns: each is the least a column gets. A column
    // is as wide as its header and its widest value need in the grid's font (the rows
    // shown and the first rows of a large grid), and the width the grid has to spare
    // goes to the column given the largest width (the name, subject or text); in a grid
    // too narrow for them all, that column gives back down to what its texts need.
    void SetColWidths(std::initializer_list<int> widths);
    void SetColWidths(std::span<const int> widths);
    // Fits the columns now (otherwise done once the changes of a moment are made, and
    // when the grid is shown or resized); a hidden grid keeps the widths it is given.
    void FitColumns();
    void SetDefaultRowHeight(int pixels);
    // Header texts drawn in bold type of this colour, two pixels right of and below the
    // cell's corner, over the place of the normal text; an invalid colour switches it off.
    void SetHeaderOverdraw(const QColor &colour);

    // The selected row (the top of the selection); 0 when the grid has no data row.
    int Row() const;
    // Selects a whole data row and makes it current (no SelectCell).
    void SelectRow(int row);
    // The first visible data row; SetTopRow scrolls so that `row` is at the top.
    int TopRow() const;
    void SetTopRow(int row);

    // Changes made between BeginUpdate and EndUpdate are announced to the view once.
    void BeginUpdate();
    void EndUpdate();

signals:
    // The user moved the current cell to (col, row), by mouse or keyboard; a selection
    // made by the program (SelectRow, row count changes) does not signal.
    void SelectCell(int col, int row);
    void CellDblClick(int row);
    void EnterPressed(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int colCount_;
    int fixedCols_;
    TStringGridModel *model_;
    int updating_ = 0;
    bool quiet_ = false;
    std::vector<int> leastWidths_;
    bool fitPending_ = false;
    bool fitting_ = false;
    void scheduleFit();
};
