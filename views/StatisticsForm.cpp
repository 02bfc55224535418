/*
 * Drives a statistics window with one grid per register, all laid out from a Design: headers,
 * column widths, legend lines, a load function, a timer and the CSV name. Row 0 of each grid holds
 * the headers and data starts at row 1. OpenFromMenu and Button1 empty the grids before loading.
 * LoadGrids runs the design's load_ on DBF and writes each GridFill into its grid. The CSV is read
 * back from the grids, so it holds exactly what is shown.
 */
#include "StatisticsForm.h"

#include "CsvWriter.h"
#include "FormKit.h"
#include "ReportDialogs.h"
#include "StatisticsCsv.h"
#include "TStringGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TStatisticsForm::TStatisticsForm(const Design &design, QWidget *parent)
    : QWidget(parent), headers_(design.headers), load_(design.load), csvName_(design.csvName)
{
    xr::form::Window(this, design.formName, design.caption);

    auto *layout = new QVBoxLayout(this);
    auto *gridRow = new QHBoxLayout;
    // Gives grid k its public member StringGrid1..4; k-1 indexes this array, so
    // StatisticsRegisters may not exceed its four entries.
    TStringGrid **named[] = {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4};
    for (int k = 1; k <= xr::views::StatisticsRegisters; ++k) {
        const QString title = QStringLiteral("Касса №%1").arg(k);
        const QByteArray name = "StringGrid" + QByteArray::number(k);
        auto *grid = new TStringGrid(this, name.constData(), title, int(headers_.size()),
                                     xr::views::StatisticsStartRows, 0);
        grid->SetColWidths(design.colWidths);
        grid->SetDefaultRowHeight(18);
        for (int c = 0; c < headers_.size(); ++c)
            grid->SetCells(c, 0, headers_[c]);
        *named[k - 1] = grid;
        grids_[size_t(k - 1)] = grid;
        auto *label = xr::form::Label(this, ("Label" + QByteArray::number(k)).constData(), title);
        label->setBuddy(grid);
        auto *column = new QVBoxLayout;
        column->addWidget(label);
        column->addWidget(grid, 1);
        gridRow->addLayout(column);
    }
    layout->addLayout(gridRow, 1);

    // Legend: "Поле", the column's header in bold, what the column shows.
    auto *legend = new QGridLayout;
    // Legend labels continue the numbering after the grid titles Label1..LabelN: with four
    // registers the first legend label is Label5.
    int line = 0, labelNo = xr::views::StatisticsRegisters;
    auto label = [&](const QString &text) {
        return xr::form::Label(this, ("Label" + QByteArray::number(++labelNo)).constData(), text);
    };
    for (const auto &[field, meaning] : design.legend) {
        legend->addWidget(label(QStringLiteral("Поле")), line, 0);
        QLabel *name = label(QString::fromUtf8(field));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        legend->addWidget(name, line, 1);
        legend->addWidget(label(QString::fromUtf8(meaning)), line, 2);
        ++line;
    }
    legend->setColumnStretch(2, 1);
    layout->addLayout(legend);

    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Обновить"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Закрыть"));
    auto *buttons = new QHBoxLayout;
    StatisticsCsv = xr::form::Button(this, "StatisticsCsv", QStringLiteral("CSV..."));
    connect(StatisticsCsv, &QPushButton::clicked, this, &TStatisticsForm::StatisticsCsvClick);
    buttons->addWidget(StatisticsCsv);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TStatisticsForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TStatisticsForm::Button2Click);

    loadTimer_ = xr::form::Timer(this, design.timerName, design.timerMs, false, true);

    setFixedSize(design.size);
    xr::form::CenterOnScreen(this);
}

void TStatisticsForm::OpenFromMenu()
{
    // Row 0 is written again, and loading waits for loadTimer_ while the window is shown.
    EmptyGrids();
    for (TStringGrid *grid : grids_)
        for (int c = 0; c < headers_.size(); ++c)
            grid->SetCells(c, 0, headers_[c]);
    loadTimer_->start();
    xr::form::ShowAndRaise(this);
}

void TStatisticsForm::Button1Click()
{
    EmptyGrids();
    LoadGrids();
}

void TStatisticsForm::Button2Click() { hide(); }

// Stops loadTimer_ so each start gives one load.
void TStatisticsForm::LoadTimerTick()
{
    loadTimer_->stop();
    LoadGrids();
}

// Every data cell, column 0 included: a row that the next load does not reach (fewer
// reports than before, an identifier without a number, a table that is gone) must not
// go on showing a number from an earlier load.
void TStatisticsForm::EmptyGrids()
{
    for (TStringGrid *grid : grids_)
        grid->ClearCells(0, 1);
}

void TStatisticsForm::LoadGrids()
{
    const xr::views::StatisticsFill fill = load_(DBF);
    for (size_t k = 0; k < grids_.size(); ++k) {
        TStringGrid *grid = grids_[k];
        const xr::views::GridFill &g = fill[k];
        grid->BeginUpdate();
        // The row count changes only when the load gives one; otherwise the grid keeps its rows.
        if (g.rowCount)
            grid->SetRowCount(*g.rowCount);
        for (size_t r = 0; r < g.rows.size(); ++r) {
            // One write per row: the cells the load leaves keep their text.
            const auto &row = g.rows[r];
            const int gridRow = int(r + 1);
            QStringList cells;
            // Columns the load leaves unset keep their current text. Example: four columns and a
            // row of two entries, the first unset: column 0 keeps its text, column 1 takes the new
            // value, and columns 2 and 3 keep theirs.
            for (int c = 0; c < grid->ColCount(); ++c)
                cells << (size_t(c) < row.size() && row[size_t(c)] ? *row[size_t(c)] : grid->Cells(c, gridRow));
            grid->SetRow(gridRow, cells);
        }
        grid->EndUpdate();
    }
}

void TStatisticsForm::StatisticsCsvClick()
{
    QList<xr::views::GridRows> grids;
    for (const TStringGrid *grid : grids_) {
        xr::views::GridRows rows;
        // Starts at row 1, since the headers go to the CSV separately.
        for (int r = 1; r < grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->ColCount(); ++c)
                cells << grid->Cells(c, r);
            rows << cells;
        }
        grids << rows;
    }
    const QByteArray csv = xr::services::CsvDocument(xr::views::StatisticsCsvLines(headers_, grids));
    SaveReportAs(this, xr::views::StatisticsFileName(csvName_, QDate::currentDate()), QStringLiteral("CSV (*.csv)"),
                 [&](QString *) -> std::optional<QByteArray> { return csv; });
}
