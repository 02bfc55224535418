/*
 * Shows the orders list. OpenFromMenu starts Timer1, whose handler runs buildList. buildList scans
 * the orders folder, reads each file's header and fills one grid row per order. The highlighted
 * row is tracked in selectedRow_ through the grid's SelectCell and the selection model. "Открыть
 * выбранный", a double click or Enter hands that row's file and number to the order window. The
 * search box searches the grid from column 1 to the last column, upwards or downwards.
 */
#include "prikazi.h"

#include "ExchangeContract.h"
#include "FormKit.h"
#include "GridSearch.h"
#include "Orders.h"
#include "ShowMessage.h"
#include "TStringGrid.h"
#include "prikazi2.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace od = xr::orders;

TForm10::TForm10(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form10", QStringLiteral("Приказы..."));

    sg1 = new TStringGrid(this, "sg1", QStringLiteral("Приказы"), 4, 2, 1);
    sg1->SetColWidths({26, 59, 63, 136});
    sg1->SetDefaultRowHeight(16);
    sg1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Row 0 of the grid holds the column titles, so orders start at row 1.
    const QStringList header = od::HeaderCells();
    for (int c = 0; c < header.size(); ++c)
        sg1->SetCells(c, 0, header[c]);

    LabeledEdit1 = xr::form::Edit(this, "LabeledEdit1", QStringLiteral("Поиск:"));
    Button3 = xr::form::Button(this, "Button3", QStringLiteral("Вверх"));
    Button4 = xr::form::Button(this, "Button4", QStringLiteral("Вниз"));
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Открыть выбранный"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Закрыть"));
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(xr::form::Titled(QStringLiteral("Поиск:"), LabeledEdit1), 1, Qt::AlignBottom);
    searchRow->addWidget(Button3, 0, Qt::AlignBottom);
    searchRow->addWidget(Button4, 0, Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sg1, 1);
    layout->addLayout(searchRow);
    layout->addLayout(buttons);

    setMinimumSize(488, 645);
    resize(488, 645);
    xr::form::CenterOnScreen(this);

    connect(Timer1, &QTimer::timeout, this, &TForm10::Timer1Timer);
    connect(sg1, &TStringGrid::SelectCell, this, &TForm10::sg1SelectCell);
    // Every move of the highlight selects the order row, the list search's too.
    connect(sg1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    sg1SelectCell(current.column(), current.row() + 1);
            });
    connect(sg1, &TStringGrid::CellDblClick, this, &TForm10::Button1Click);
    connect(sg1, &TStringGrid::EnterPressed, this, &TForm10::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm10::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm10::Button4Click);
}

void TForm10::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    Timer1->start();
}

void TForm10::Timer1Timer()
{
    Timer1->stop();
    // The scan lets the window handle its events, so a second request can arrive while
    // a build runs: it is served once the running build has ended.
    if (building_) {
        buildAgain_ = true;
        return;
    }
    building_ = true;
    // Any number of requests made during one pass set buildAgain_ and lead to exactly one more
    // pass. If three requests arrive while the first build runs, the list is built twice.
    do {
        buildAgain_ = false;
        buildList();
    } while (buildAgain_);
    building_ = false;
}

void TForm10::buildList()
{
    const QString folder = od::OrdersFolder();
    QStringList names;
    // The callback keeps the window responsive during the scan, and this is how a second
    // Timer1Timer call can arrive mid-build.
    od::ScanDirectory(folder, xr::exchange::OrdersMask, names, [] { QCoreApplication::processEvents(); });

    sg1->BeginUpdate();
    sg1->SetRowCount(2); // the header and one empty row are all a grid can be cut down to
    // Row 1 is emptied so that an empty folder leaves one blank row and not the previous first
    // order.
    sg1->ClearCells(0, 1);
    QString unreadable;
    // i is both the grid row and the 1-based position in names. For the third file, names[2] goes
    // to row 3 and GrowTo(4) makes room for the header and three orders.
    for (int i = 1; i <= names.size(); ++i) {
        const QString &name = names[i - 1];
        const auto header = od::ReadOrderHeader(folder + name);
        if (!header) {
            // Only the first unreadable file is named, and the orders after it are not listed.
            unreadable = name;
            break; // the list stays as far as it was built
        }
        sg1->GrowTo(i + 1);
        sg1->SetRow(i, od::RowCells(i, name, *header));
    }
    sg1->EndUpdate();
    // The message comes after EndUpdate, so the partial list is already on screen while it is
    // shown.
    if (!unreadable.isEmpty())
        ShowMessage(od::UnreadableMessage(unreadable), this);
}

// The column is ignored: an order is chosen by its row alone.
void TForm10::sg1SelectCell(int, int row) { selectedRow_ = row; }

void TForm10::Button1Click()
{
    // An empty key means a blank row or a row past the list; without an order window nothing can
    // be opened either.
    const QString key = sg1->Cells(od::KeyColumn, selectedRow_);
    if (key.isEmpty() || !orderWindow_)
        return;
    const QString path = od::OrdersFolder() + key + QStringLiteral(".txt");
    // The file may have gone since the scan, so it is checked again before opening.
    if (!QFileInfo(path).isFile())
        return;
    orderWindow_->OpenOrder(path, sg1->Cells(od::NumberColumn, selectedRow_));
}

void TForm10::Button2Click() { hide(); }

void TForm10::search(bool down)
{
    // Column 0 is left out of the search, which runs over columns 1 to od::LastColumn.
    xr::search::SearchGrid(*sg1, 1, od::LastColumn, down ? xr::search::Direction::Down : xr::search::Direction::Up,
                           LabeledEdit1->text());
}

// Button3 is "Вверх" and searches upwards; Button4 is "Вниз" and searches downwards.
void TForm10::Button3Click() { search(false); }
void TForm10::Button4Click() { search(true); }
