/*
 * Keeps a grid's text in a table model that stores each data row as a single string, with the
 * row's cells joined by a separator character; the header row is a separate list that the
 * horizontal header shows. TStringGrid turns the windows' 1-based data rows into model rows 0..
 * and writes cells quietly. It tells the view about a change only outside a BeginUpdate/EndUpdate
 * bracket, and the outermost EndUpdate resets the model once. Each change that can widen a column
 * schedules one fit on the event loop. FitColumns sizes columns from the header and a bounded
 * sample of rows, and gives the spare viewport width to the column with the largest given width.
 * The quiet_ flag stops selections made by the program from emitting SelectCell.
 */
#include "TStringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QStyleOptionHeader>
#include <QVarLengthArray>

#include <algorithm>

namespace {
// Separates the cells inside a row's string; a non-character that no decoded table
// text or typed text carries (it is removed from cell texts).
constexpr QChar kSep(0xFFFF);

// Walks past col separators from the start of the row string, so the cost grows with the column
// index. A row with fewer separators than col, such as an empty row string, yields an empty cell.
// Example: for "a|b|c", with | standing for kSep and col 1, start moves past the first separator
// to 2, and the cell ends at the next separator, giving "b".
QString cellOf(const QString &row, int col)
{
    qsizetype start = 0;
    for (int c = 0; c < col; ++c) {
        const qsizetype at = row.indexOf(kSep, start);
        if (at < 0)
            return QString();
        start = at + 1;
    }
    const qsizetype end = row.indexOf(kSep, start);
    return row.mid(start, end < 0 ? -1 : end - start);
}

// Takes the text by value, so the removal works on a copy; a cleaned text can never split its row
// into extra cells.
QString clean(QString text)
{
    text.remove(kSep);
    return text;
}
} // namespace

// Data rows 1.. as model rows 0..; the header row as the horizontal header.
class TStringGridModel : public QAbstractTableModel {
public:
    // Each data row starts as an empty string, which cell() and splitRow read as all cells empty;
    // the header list starts with cols empty titles.
    TStringGridModel(int cols, int dataRows, int fixedCols, QObject *parent)
        : QAbstractTableModel(parent), cols_(cols), fixedCols_(fixedCols), header_(cols), rows_(size_t(dataRows))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Model row r is data row r + 1, so cell() gets the shifted row; the accessible text is
        // the shown text.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return cell(index.column(), index.row() + 1);
        // Cells of the fixed column get the palette's button brush, so they look like the header.
        if (role == Qt::BackgroundRole && index.column() < fixedCols_)
            return QApplication::palette().button();
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= cols_)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return header_[section];
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Row 0 reads the header list and rows 1..size read the joined strings; any negative or
    // out-of-range address gives an empty string rather than failing.
    QString cell(int col, int row) const
    {
        if (col < 0 || col >= cols_ || row < 0)
            return QString();
        if (row == 0)
            return header_[col];
        if (size_t(row) > rows_.size())
            return QString();
        return cellOf(rows_[size_t(row - 1)], col);
    }

    // Sets a cell without telling the view; true when it changed.
    bool setCellQuiet(int col, int row, const QString &text)
    {
        // Data rows run 1..size, so a row equal to the row count is still inside; a write to the
        // header row always counts as a change.
        if (col < 0 || col >= cols_ || row < 0 || size_t(row) > rows_.size())
            return false;
        if (row == 0) {
            header_[col] = text;
            return true;
        }
        QString &r = rows_[size_t(row - 1)];
        // Splitting pads the list to exactly cols_ cells, so cells[col] is in range even for a row
        // stored empty; joinRow turns an all-empty row back into an empty string.
        QStringList cells = splitRow(r);
        if (cells[col] == text)
            return false;
        cells[col] = clean(text);
        r = joinRow(cells);
        return true;
    }

    // Builds the row's string in one go (no list, no copy of a cell), for bulk fills.
    void setRowQuiet(int row, std::span<const QStringView> cells)
    {
        if (row < 1 || size_t(row) > rows_.size())
            return;
        // Cells past the column count are dropped; missing ones stay empty.
        const size_t given = std::min(cells.size(), size_t(cols_));
        // Starts from the cols_ - 1 separators, so the reserve covers the whole string. Example: 3
        // columns with "ab" and "c" given give 2 + 2 + 1 = 5.
        qsizetype length = cols_ - 1;
        for (size_t c = 0; c < given; ++c)
            length += cells[c].size();
        QString &r = rows_[size_t(row - 1)];
        if (length == cols_ - 1) {
            r = QString(); // an empty row costs nothing
            return;
        }
        QString joined;
        joined.reserve(length);
        for (size_t c = 0; c < size_t(cols_); ++c) {
            if (c > 0)
                joined.append(kSep);
            // A view that carries the separator is copied and cleaned; any other view is appended
            // directly, with no intermediate string.
            if (c < given)
                joined.append(cells[c].contains(kSep) ? clean(cells[c].toString()) : cells[c]);
        }
        r = std::move(joined);
    }

    // A firstRow of 0 or below also clears the header titles from firstCol on, then goes on from
    // data row 1. Rows already empty are skipped. With firstCol 0 a row is simply emptied;
    // otherwise it is split, its tail is cleared and it is rejoined, which gives an empty string
    // again when nothing is left.
    void clearQuiet(int firstCol, int firstRow)
    {
        firstCol = std::max(firstCol, 0);
        if (firstRow <= 0) {
            for (int c = firstCol; c < cols_; ++c)
                header_[c].clear();
            firstRow = 1;
        }
        for (size_t r = size_t(firstRow - 1); r < rows_.size(); ++r) {
            if (rows_[r].isEmpty())
                continue;
            if (firstCol == 0) {
                rows_[r].clear();
                continue;
            }
            QStringList cells = splitRow(rows_[r]);
            for (int c = firstCol; c < cols_; ++c)
                cells[c].clear();
            rows_[r] = joinRow(cells);
        }
    }

    // Growing adds empty rows and shrinking drops rows from the end; a negative count becomes
    // zero.
    void resizeQuiet(int dataRows) { rows_.resize(size_t(std::max(dataRows, 0))); }

    // A reset tells the view that everything changed and invalidates model indexes, so EndUpdate
    // selects the former row again afterwards.
    void announceAll()
    {
        beginResetModel();
        endResetModel();
    }
    void announceCell(int col, int row)
    {
        // The header row has no model row, so its change goes out as a header change.
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
            return;
        }
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    }
    void announceRow(int row)
    {
        emit dataChanged(index(row - 1, 0), index(row - 1, cols_ - 1));
    }
    // Wraps the resize in insert or remove notifications for exactly the rows added or dropped.
    // Example: going from 10 to 12 data rows inserts model rows 10 and 11. An equal count
    // announces nothing.
    void resizeAnnounced(int dataRows)
    {
        const int old = int(rows_.size());
        if (dataRows > old) {
            beginInsertRows({}, old, dataRows - 1);
            resizeQuiet(dataRows);
            endInsertRows();
        } else if (dataRows < old) {
            beginRemoveRows({}, dataRows, old - 1);
            resizeQuiet(dataRows);
            endRemoveRows();
        }
    }

private:
    QStringList splitRow(const QString &r) const
    {
        // An empty string stands for a row of empty cells; padding makes the list cols_ long in
        // every case.
        QStringList cells = r.isEmpty() ? QStringList() : r.split(kSep);
        while (cells.size() < cols_)
            cells.append(QString());
        return cells;
    }
    static QString joinRow(const QStringList &cells)
    {
        // The list is joined only when some cell has text; the scan stops at the first such cell.
        for (const QString &c : cells)
            if (!c.isEmpty())
                return cells.join(kSep);
        return QString(); // an empty row costs nothing
    }

    int cols_;
    int fixedCols_;
    QStringList header_;
    std::vector<QString> rows_;
};

namespace {
// Header that draws its texts a second time in a colour of its own, bold.
class OverdrawHeader : public QHeaderView {
public:
    explicit OverdrawHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    QColor colour;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // With no valid colour, or no model to read titles from, the style draws the section as
        // usual.
        if (!colour.isValid() || !model()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        // The section without its normal text: the bold text goes two pixels right of
        // and below the corner, where a string grid draws its own text and covers it;
        // the style puts the normal text elsewhere, where both would show.
        QStyleOptionHeader opt;
        // Fills the option as the base header would for this section, then empties its text so
        // that the style paints only the frame and background.
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, logicalIndex);
        opt.rect = rect;
        opt.text.clear();
        // The style's drawing sits between save and restore, so its pen and font do not carry into
        // the bold text.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        painter->save();
        // Clipped to the section, so a long title does not spill into the next one.
        painter->setClipRect(rect);
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(colour);
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          model()->headerData(logicalIndex, Qt::Horizontal).toString());
        painter->restore();
    }
};
} // namespace

// The grid has at least one column and at most one fixed column. It also has at least one data
// row: rowCount counts the header, so a value of 1 or less still gives one data row.
TStringGrid::TStringGrid(QWidget *parent, const char *name, const QString &title, int colCount, int rowCount,
                         int fixedCols)
    : QTableView(parent), colCount_(std::max(colCount, 1)), fixedCols_(std::clamp(fixedCols, 0, 1)),
      model_(new TStringGridModel(colCount_, std::max(rowCount, 2) - 1, fixedCols_, this))
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(title);
    // SetHeaderOverdraw casts the horizontal header to this type, so the grid must keep this
    // header.
    setHorizontalHeader(new OverdrawHeader(this));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control; arrows move in it
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    // One look of headers in every grid: bold, as the catalogue's drawn-over headers are.
    QFont headerFont = horizontalHeader()->font();
    headerFont.setBold(true);
    horizontalHeader()->setFont(headerFont);

    // Reports user moves with 1-based data rows; quiet_ is set around every selection the program
    // makes.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (current.isValid() && !quiet_)
                    emit SelectCell(current.column(), current.row() + 1);
            });
    // A double click that lands on no cell reports the current row.
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit CellDblClick(index.isValid() ? index.row() + 1 : Row()); });
    // Starts with data row 1 current, without a signal.
    SelectRow(1);
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::RowCount() const { return model_->rowCount() + 1; }

// quiet_ stays on during the resize, so a current index moved by removed rows does not signal.
// After a shrink that removes the current row, the former row, cut to the last data row, is
// selected again. Example: with 20 rows and row 15 current, SetRowCount(10) leaves 9 data rows and
// selects row 9. Inside an update the resize is silent, and the selection waits for EndUpdate.
void TStringGrid::SetRowCount(int rows)
{
    rows = std::max(rows, 2);
    const int current = Row();
    const bool wasQuiet = quiet_;
    quiet_ = true;
    if (updating_)
        model_->resizeQuiet(rows - 1);
    else
        model_->resizeAnnounced(rows - 1);
    quiet_ = wasQuiet;
    if (!updating_ && !currentIndex().isValid())
        SelectRow(std::min(std::max(current, 1), rows - 1));
}

void TStringGrid::GrowTo(int rows)
{
    if (rows > RowCount())
        SetRowCount(rows);
}

QString TStringGrid::Cells(int col, int row) const { return model_->cell(col, row); }

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    // Only an actual change inside the grid is announced and refits the columns; inside an update
    // both wait for EndUpdate.
    if (model_->setCellQuiet(col, row, text) && !updating_) {
        model_->announceCell(col, row);
        scheduleFit();
    }
}

void TStringGrid::SetRow(int row, const QStringList &cells)
{
    // Views over the list's own strings, which live for the whole call; up to 16 fit without a
    // heap allocation.
    const QVarLengthArray<QStringView, 16> views(cells.cbegin(), cells.cend());
    SetRowViews(row, std::span<const QStringView>(views.data(), size_t(views.size())));
}

void TStringGrid::SetRowViews(int row, std::span<const QStringView> cells)
{
    model_->setRowQuiet(row, cells);
    // setRowQuiet ignores rows outside 1..RowCount()-1, so only rows inside that range are
    // announced.
    if (!updating_ && row >= 1 && row < RowCount()) {
        model_->announceRow(row);
        scheduleFit();
    }
}

void TStringGrid::ClearCells(int firstCol, int firstRow)
{
    model_->clearQuiet(firstCol, firstRow);
    if (!updating_) {
        // When the header row is cleared too, the header is told that all its sections changed;
        // the data cells are repainted by updating the viewport, without a model signal.
        if (firstRow <= 0)
            emit model_->headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
        viewport()->update();
        scheduleFit();
    }
}

void TStringGrid::SetColWidths(std::initializer_list<int> widths)
{
    SetColWidths(std::span<const int>(widths.begin(), widths.size()));
}

void TStringGrid::SetColWidths(std::span<const int> widths)
{
    // Widths past the column count are ignored; each kept width becomes that column's least width
    // in FitColumns.
    leastWidths_.assign(widths.begin(), widths.begin() + std::min(widths.size(), size_t(colCount_)));
    int c = 0;
    for (int w : leastWidths_) {
        // Narrow columns (a count, a flag) keep the width they are given.
        if (w < horizontalHeader()->minimumSectionSize())
            horizontalHeader()->setMinimumSectionSize(std::max(w, 1));
        setColumnWidth(c++, w);
    }
    FitColumns();
}

void TStringGrid::scheduleFit()
{
    // Merges any number of changes made in one pass of the event loop into a single FitColumns.
    // Inside an update nothing is scheduled, because EndUpdate schedules the fit itself.
    if (fitPending_ || updating_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        FitColumns();
    });
}

void TStringGrid::FitColumns()
{
    // A hidden grid keeps its widths; it is fitted when it is shown.
    if (fitting_ || leastWidths_.empty() || !isVisible())
        return;
    // fitting_ keeps FitColumns from running again while it is still setting widths.
    fitting_ = true;
    // Room a cell's text needs beside it: the item view's text margins; a header's: the
    // header's margins, and the overdrawn bold text's offset and weight.
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    QHeaderView *header = horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setBold(true);
    const QFontMetrics cellFm(font());
    const QFontMetrics headerFm(headerFont);
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;

    // The rows shown and, of a large grid, a bounded sample from the top.
    constexpr int SampleRows = 500;
    const int dataRows = model_->rowCount();
    const int firstShown = std::max(rowAt(0), 0);
    // rowAt gives -1 below the last row, so a viewport that is not filled counts down to the last
    // data row.
    const int lastShown = rowAt(viewport()->height()) < 0 ? dataRows - 1 : rowAt(viewport()->height());
    std::vector<int> need(size_t(colCount_), 0);
    auto measure = [&](int row) {
        for (int c = 0; c < colCount_; ++c) {
            const QString text = model_->cell(c, row + 1);
            if (!text.isEmpty())
                need[size_t(c)] = std::max(need[size_t(c)], cellFm.horizontalAdvance(text) + cellMargin);
        }
    };
    for (int r = 0; r < std::min(dataRows, SampleRows); ++r)
        measure(r);
    // Rows shown below the sample are measured too, and rows already in the sample are not
    // measured twice. Example: with 10,000 rows and rows 3,000 to 3,040 shown, rows 0-499 and
    // 3,000-3,040 are measured.
    for (int r = std::max(firstShown, SampleRows); r <= lastShown && r < dataRows; ++r)
        measure(r);

    // widest is the column with the largest given width, and on a tie the first such column wins.
    // widestOwnNeed is that column's need from its header and values alone, before its least width
    // is applied.
    int widest = 0, total = 0, widestOwnNeed = 0;
    for (int c = 0; c < colCount_; ++c) {
        // Columns with no given width take the header's default section size as their least width.
        const int least = c < int(leastWidths_.size()) ? leastWidths_[size_t(c)] : header->defaultSectionSize();
        if (c < int(leastWidths_.size()) && least > leastWidths_[size_t(widest)])
            widest = c;
        const QString title = model_->cell(c, 0);
        const int headerNeed = title.isEmpty() ? 0 : headerFm.horizontalAdvance(title) + headerMargin;
        need[size_t(c)] = std::max(need[size_t(c)], headerNeed);
        if (c == widest)
            widestOwnNeed = need[size_t(c)];
        need[size_t(c)] = std::max(need[size_t(c)], least);
        total += need[size_t(c)];
    }
    // The widest column takes what the grid has to spare; when the others have grown
    // past the grid's width, it gives back down to what its own header and values need,
    // so every column stays in sight as long as there is room for it.
    const int spare = viewport()->width() - total;
    // Example: with a viewport of 800 and a total of 700, the widest column gains 100; with a
    // total of 900 it shrinks by 100, but never below its own need.
    if (spare > 0)
        need[size_t(widest)] += spare;
    else
        need[size_t(widest)] = std::max(widestOwnNeed, need[size_t(widest)] + spare);
    for (int c = 0; c < colCount_; ++c)
        if (columnWidth(c) != need[size_t(c)])
            setColumnWidth(c, need[size_t(c)]);
    fitting_ = false;
}

void TStringGrid::resizeEvent(QResizeEvent *event)
{
    // Refits whenever the viewport width may have changed.
    QTableView::resizeEvent(event);
    FitColumns();
}

void TStringGrid::showEvent(QShowEvent *event)
{
    // A hidden grid skips fitting, so the columns are fitted once the grid is shown.
    QTableView::showEvent(event);
    FitColumns();
}

void TStringGrid::SetDefaultRowHeight(int pixels) { verticalHeader()->setDefaultSectionSize(pixels); }

void TStringGrid::SetHeaderOverdraw(const QColor &colour)
{
    static_cast<OverdrawHeader *>(horizontalHeader())->colour = colour;
    horizontalHeader()->viewport()->update();
}

int TStringGrid::Row() const
{
    const QModelIndex i = currentIndex();
    if (i.isValid())
        return i.row() + 1;
    return model_->rowCount() > 0 ? 1 : 0;
}

void TStringGrid::SelectRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    // The current cell goes to the first column after the fixed one (column 0 when the grid has a
    // single column), and the whole row is selected.
    const QModelIndex i = model_->index(row - 1, std::min(fixedCols_, colCount_ - 1));
    const bool wasQuiet = quiet_;
    quiet_ = true; // a selection the program makes is not the user's choice of a cell
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    quiet_ = wasQuiet;
}

int TStringGrid::TopRow() const
{
    // An empty viewport or grid reports row 1.
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void TStringGrid::SetTopRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    scrollTo(model_->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

// Calls nest; only the outermost EndUpdate announces the changes.
void TStringGrid::BeginUpdate() { ++updating_; }

void TStringGrid::EndUpdate()
{
    // An EndUpdate with no matching BeginUpdate is ignored.
    if (updating_ == 0 || --updating_ > 0)
        return;
    const int current = Row();
    const bool wasQuiet = quiet_;
    quiet_ = true;
    model_->announceAll();
    quiet_ = wasQuiet;
    // The reset leaves no current row, so the former row, cut to the rows now present, is selected
    // again. Example: row 7 was current and 5 data rows are left, so row 5 is selected.
    SelectRow(std::min(std::max(current, 1), RowCount() - 1));
    scheduleFit();
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return report the selected row instead of reaching the view; all other keys keep
    // the view's navigation.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit EnterPressed(Row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
