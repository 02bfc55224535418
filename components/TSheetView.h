#pragma once
// TSheetView: the attachment viewer's spreadsheet, a grid of 5000 rows by 20 columns
// (1-based rows and columns, as the viewer addresses them) that reads a BIFF5 or BIFF8
// workbook (include.xls) with FreeXL. A damaged or foreign file leaves the sheet empty;
// a larger sheet shows its first 5000 x 20 cells.
//
// A view over a model of texts and per-cell fonts: no widget per cell. FreeXL runs in a
// child process that the view waits for from the event loop: the window stays
// responsive, and a child that hangs is ended after ReadSeconds.
#include <QColor>
#include <QFont>
#include <QString>
#include <QTableView>
#include <QVector>

#include <memory>
#include <optional>

class QLabel;
class QSocketNotifier;
class QTimer;
class TSheetChild;
class TSheetModel;

class TSheetView : public QTableView {
    Q_OBJECT
public:
    static constexpr int MaxRows = 5000;
    static constexpr int MaxCols = 20;
    static constexpr int ReadSeconds = 5; // a child still at work then is ended
    inline static const QString LoadingText = QStringLiteral("Загрузка...");

    TSheetView(QWidget *parent, const char *name, const QString &title);
    ~TSheetView() override;

    // Empties the cells of the range: kind 1 clears contents and formats, any other
    // kind the contents only. The range is cut to the sheet.
    void ClearRange(int row1, int col1, int row2, int col2, int kind);
    // Starts reading the first sheet of the workbook at `winPath` (Windows-style or host
    // path) and returns at once; fileType is the viewer's file type code (4: Excel) and is
    // left as it is. The sheet is emptied and shows LoadingText until ReadFinished: with
    // the cells, or empty when the file is not a workbook, the child fails or is ended at
    // the deadline. False when there is no file to read (the sheet is then empty and no
    // ReadFinished follows). A reading still in progress is given up first.
    bool Read(const QString &winPath, int &fileType);
    bool IsReading() const;
    // Gives up a reading in progress (its child is ended); the sheet stays as it is.
    void CancelRead();
    void SetActiveCell(int row, int col);
    // Font of the active cell.
    void SetActiveFont(const QString &name, int size, bool bold, bool italic, bool underline, bool strikeOut,
                       const QColor &colour, bool outline, bool shadow);
    // The same font on a whole range at once.
    void SetRangeFont(int row1, int col1, int row2, int col2, const QFont &font, const QColor &colour);

    // The text shown in a cell (empty outside the sheet).
    QString Text(int row, int col) const;
    // The font of a cell (the view's own font when none was set).
    QFont CellFont(int row, int col) const;

    // The loader beneath Read: the texts of the first worksheet of the workbook at a
    // host path, MaxRows x MaxCols of them row by row (cells beyond are left out), as the
    // sheet shows them; nullopt when the file is not a workbook FreeXL can read.
    // Blocks up to ReadSeconds: not for the window thread.
    static std::optional<QVector<QString>> LoadCells(const QString &hostPath);

    // Tests only: a function the child runs before it reads (to make it hang or crash).
    using ChildStartHook = void (*)();
    static void SetChildStartHook(ChildStartHook hook);

signals:
    void ReadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void childReadable();
    void childEnded();
    void finishRead(bool exitedCleanly);
    void stopWatching();
    void placeLoading();

    TSheetModel *model_;
    QLabel *loading_ = nullptr;
    std::unique_ptr<TSheetChild> child_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *deadline_ = nullptr;
    QTimer *reapTimer_ = nullptr;
    int activeRow_ = 1;
    int activeCol_ = 1;
};
