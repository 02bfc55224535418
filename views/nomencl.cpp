/*
 * Shows the goods catalogue from DBF1 in a grid and searches it. OpenFromMenu starts a one-shot
 * timer whose slot loads the grid, and Button2 reloads it. LoadGrid refills the grid and index_ in
 * the same pass, so the step searches look at what the grid shows. Enter first tries an exact
 * barcode. Grid row N holds record N, so a row number is passed on unchanged as a record number.
 * "По вхождению" copies the grid into the shared CatalogueSnapshot before it opens the search
 * window.
 */
#include "nomencl.h"

#include "FormKit.h"
#include "TStringGrid.h"
#include "serch.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace xr::views;

TForm8::TForm8(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form8", QStringLiteral("XR Report Interface - Номенклатура"));

    sg1 = new TStringGrid(this, "sg1", QStringLiteral("Номенклатура"), CatalogueColumns, CatalogueStartRows, 1);
    // Six widths, one per catalogue column; the row array in LoadGrid shows CatalogueColumns is
    // six.
    sg1->SetColWidths({30, 45, 370, 25, 51, 108});
    sg1->SetDefaultRowHeight(16);
    sg1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sg1->SetHeaderOverdraw(QColor(0, 0, 255));

    ListBox1 = xr::form::List(this, "ListBox1", QStringLiteral("Штрих-коды товара:"));

    GroupBox1 = new QGroupBox(QStringLiteral("Поиск:"), this);
    xr::form::Name(GroupBox1, "GroupBox1", GroupBox1->title());
    Edit1 = xr::form::Edit(GroupBox1, "Edit1", GroupBox1->title());
    CheckBox1 = xr::form::CheckBox(GroupBox1, "CheckBox1", QStringLiteral("По коду"), true);
    CheckBox2 = xr::form::CheckBox(GroupBox1, "CheckBox2", QStringLiteral("По наимен."), true);
    CheckBox3 = xr::form::CheckBox(GroupBox1, "CheckBox3", QStringLiteral("По цене"), true);
    Button3 = xr::form::Button(GroupBox1, "Button3", QStringLiteral("Найти вниз"));
    Button4 = xr::form::Button(GroupBox1, "Button4", QStringLiteral("Найти вверх"));
    Button5 = xr::form::Button(GroupBox1, "Button5", QStringLiteral("По вхождению"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Обновить {Crtl+R}"));
    Button2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R)); // as its caption promises
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Закрыть"));
    // Button3 starts as the default. When no barcode matches, Edit1ReturnPressed clicks whichever
    // of Button3 and Button4 is the default.
    MakeDefault(Button3);

    // The grid with the barcode list beside it; below them the search group and the
    // reload and close buttons.
    auto *search = new QVBoxLayout(GroupBox1);
    auto *text = new QHBoxLayout;
    text->addWidget(Edit1, 1);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        text->addWidget(c);
    search->addLayout(text);
    auto *finds = new QHBoxLayout;
    for (QPushButton *b : {Button3, Button4, Button5})
        finds->addWidget(b);
    finds->addStretch();
    search->addLayout(finds);

    auto *closing = new QVBoxLayout;
    closing->addStretch();
    closing->addWidget(Button2);
    closing->addWidget(Button1);

    auto *top = new QHBoxLayout;
    top->addWidget(sg1, 1);
    QWidget *barcodes = xr::form::Titled(QStringLiteral("Штрих-коды товара:"), ListBox1);
    barcodes->setFixedWidth(170);
    top->addWidget(barcodes);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(GroupBox1, 1);
    bottom->addLayout(closing);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // Started only by OpenFromMenu. Timer1Timer stops it first, so the grid loads once per
    // opening, after the window is shown.
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);

    connect(Timer1, &QTimer::timeout, this, &TForm8::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm8::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm8::Button5Click);
    connect(sg1, &TStringGrid::SelectCell, this, &TForm8::sg1SelectCell);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm8::Edit1ReturnPressed);

    setMinimumSize(869, 709);
    resize(869, 709);
    FormCreate();
}

void TForm8::FormCreate()
{
    const QStringList &headers = CatalogueHeaders();
    for (int c = 0; c < headers.size(); ++c)
        sg1->SetCells(c, 0, headers[c]);
}

void TForm8::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    // Loading waits for Timer1, so the window appears before the catalogue is read.
    Timer1->start();
    Edit1->setFocus();
    MakeDefault(Button3);
}

void TForm8::Timer1Timer()
{
    Timer1->stop();
    LoadGrid();
    // Row 1 is the first data row and holds record 1, so the same number selects the row and picks
    // its barcodes.
    sg1->SelectRow(1);
    sg1->SetTopRow(1);
    ShowBarcodes(1);
}

void TForm8::Button1Click() { hide(); }

// Reloads the grid; the selection and the barcode list stay as they were.
void TForm8::Button2Click() { LoadGrid(); }

void TForm8::Button3Click() { StepSearch(SearchDirection::Down); }

void TForm8::Button4Click() { StepSearch(SearchDirection::Up); }

void TForm8::Button5Click()
{
    // One snapshot entry per data row, empty rows below the last record included.
    QVector<Ttbl> &snapshot = CatalogueSnapshot();
    snapshot.clear();
    // RowCount() - 1 skips the header row. A 20-row grid holding 12 records yields 19 entries, the
    // last 7 with empty texts.
    snapshot.reserve(sg1->RowCount() - 1);
    for (int r = 1; r < sg1->RowCount(); ++r) {
        Ttbl &entry = snapshot.emplace_back();
        // Only columns ColCode to ColDate are kept, stored from col[0] on; columns before ColCode
        // are not copied.
        for (int c = ColCode; c <= ColDate; ++c)
            entry.col[size_t(c - ColCode)] = sg1->Cells(c, r);
    }
    // If SetSearchWindow was never called, the snapshot is still rebuilt but nothing opens.
    if (search_)
        search_->OpenFromCatalogue(CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
                                   Edit1->text());
}

void TForm8::sg1SelectCell(int, int row) { ShowBarcodes(row); }

void TForm8::Edit1ReturnPressed()
{
    // FindBarcode gives 0 when no goods have exactly this barcode; otherwise it gives the record
    // number, which is also the grid row to show.
    if (const int recNo = FindBarcode(DBF1, index_, Edit1->text(), sg1->Row())) {
        ShowFound(recNo);
        Edit1->setFocus();
    } else {
        (Button4->isDefault() ? Button4 : Button3)->click();
    }
    // The text looked up stays selected: the next scan replaces it instead of being
    // appended to it.
    Edit1->selectAll();
}

// Data row N shows record N; rows below the last record stay empty, and the grid only
// grows. The search index is rebuilt with the grid.
void TForm8::LoadGrid()
{
    sg1->BeginUpdate();
    // Clearing from row 1 keeps the header texts that FormCreate wrote.
    sg1->ClearCells(0, 1);
    index_.Clear();
    const auto report = ReadCatalogue(DBF1, [this](int recNo, const CatalogueRecord &record) {
        // Row recNo needs recNo + 1 rows counting the header, so record 5 grows the grid to at
        // least 6 rows.
        sg1->GrowTo(recNo + 1);
        const auto cells = record.Cells(recNo);
        const std::array<QStringView, CatalogueColumns> views = {cells[0], cells[1], cells[2],
                                                                 cells[3], cells[4], cells[5]};
        sg1->SetRowViews(recNo, views);
        index_.Add(record);
    });
    index_.Squeeze();
    sg1->EndUpdate();
    // Focus moves to the search box only when at least one record was read.
    if (report.records > 0)
        Edit1->setFocus();
}

void TForm8::ShowBarcodes(int recNo)
{
    // Cleared first, so goods without barcodes show an empty list instead of the previous goods'
    // codes.
    ListBox1->clear();
    ListBox1->addItems(BarcodesOf(DBF1, recNo));
}

void TForm8::ShowFound(int row)
{
    sg1->SelectRow(row);
    sg1->SetTopRow(row);
    ShowBarcodes(row);
}

void TForm8::StepSearch(SearchDirection direction)
{
    const SearchQuery query(Edit1->text(), CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked());
    // Find gets the selected row and returns 0 when nothing matches; the selection then stays
    // where it was.
    const int found = index_.Find(query, sg1->Row(), direction);
    if (found)
        ShowFound(found);
    Edit1->setFocus();
    // Enter repeats the last direction.
    MakeDefault(direction == SearchDirection::Down ? Button3 : Button4);
}

void TForm8::MakeDefault(QPushButton *button)
{
    // Both flags are set on each call, so at most one of the two buttons is the default.
    Button3->setDefault(button == Button3);
    Button4->setDefault(button == Button4);
}
