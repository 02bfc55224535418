/*
 * Lists each catalogue snapshot entry that contains a text in the chosen columns. The catalogue
 * window rebuilds the shared CatalogueSnapshot and then calls OpenFromCatalogue. That call copies
 * its check boxes and text here and starts a one-shot timer. The timer and "Найти" both run
 * Search, which reads the snapshot as last rebuilt and refills the grid. Each time the window is
 * shown, "Найти" becomes the default and the search box gets focus.
 */
#include "serch.h"

#include "Catalogue.h"
#include "FormKit.h"
#include "Gvar.h"
#include "TStringGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace xr::views;

TForm9::TForm9(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form9", QStringLiteral("Поиск по вхождению"));

    // The grid starts with SearchStartRows rows; row 0 holds the headers that FormCreate writes.
    sg1 = new TStringGrid(this, "sg1", windowTitle(), CatalogueColumns, SearchStartRows, 1);
    sg1->SetColWidths({30, 43, 372, 27, 50, 107});
    sg1->SetDefaultRowHeight(16);
    sg1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sg1->SetHeaderOverdraw(QColor(0, 0, 255));

    CheckBox1 = xr::form::CheckBox(this, "CheckBox1", QStringLiteral("По коду"), true);
    CheckBox2 = xr::form::CheckBox(this, "CheckBox2", QStringLiteral("По наимен."), true);
    CheckBox3 = xr::form::CheckBox(this, "CheckBox3", QStringLiteral("По цене"), true);
    Edit1 = xr::form::Edit(this, "Edit1", QStringLiteral("Поиск:"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Найти"));
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Закрыть"));

    auto *controls = new QHBoxLayout;
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3})
        controls->addWidget(c);
    controls->addWidget(Edit1, 1);
    controls->addWidget(Button2);
    controls->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sg1, 1);
    layout->addLayout(controls);

    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);

    connect(Timer1, &QTimer::timeout, this, &TForm9::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm9::Button2Click);
    // Enter in the search box presses the default button "Найти".
    connect(Edit1, &QLineEdit::returnPressed, Button2, &QPushButton::click);

    setMinimumSize(666, 310);
    resize(666, 310);
    FormCreate();
}

void TForm9::FormCreate()
{
    const QStringList &headers = CatalogueHeaders();
    for (int c = 0; c < headers.size(); ++c)
        sg1->SetCells(c, 0, headers[c]);
}

void TForm9::OpenFromCatalogue(bool byCode, bool byName, bool byPrice, const QString &text)
{
    xr::form::ShowAndRaise(this);
    CheckBox1->setChecked(byCode);
    CheckBox2->setChecked(byName);
    CheckBox3->setChecked(byPrice);
    Edit1->setText(text);
    // Search runs from Timer1Timer, after the window is shown and the new choices and text are
    // set.
    Timer1->start();
}

void TForm9::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs each time the window is shown, after Qt's own show handling.
    FormShow();
}

void TForm9::FormShow()
{
    Button2->setDefault(true);
    Edit1->setFocus();
}

void TForm9::Timer1Timer()
{
    // Stopped first, so one start gives one search.
    Timer1->stop();
    Search();
}

void TForm9::Button1Click() { hide(); }

void TForm9::Button2Click() { Search(); }

// Results keep the catalogue's order; "№" numbers the results. Each search starts from
// 14 empty rows and adds a row for every result that needs one.
void TForm9::Search()
{
    const SearchQuery query(Edit1->text(), CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked());
    const QVector<Ttbl> &snapshot = CatalogueSnapshot();
    // found holds indexes into snapshot, and entry texts are read from it by those indexes.
    const std::vector<int> found = SearchSnapshot(snapshot, query);
    sg1->BeginUpdate();
    sg1->ClearCells(0, 1);
    // The row count resets after clearing, so a longer earlier result leaves no extra rows.
    sg1->SetRowCount(SearchResetRows);
    int row = 0;
    for (int i : found) {
        const Ttbl &entry = snapshot[i];
        // ++row makes result numbers start at 1. The third result goes to row 3 and needs at least
        // 4 rows counting the header.
        sg1->GrowTo(++row + 1);
        // Column 0 gets the result number, and entry.col[0] to col[4] fill columns 1 to 5.
        sg1->SetRow(row, {QString::number(row), entry.col[0], entry.col[1], entry.col[2], entry.col[3], entry.col[4]});
    }
    sg1->EndUpdate();
    // Row 1 is selected even when nothing matched; it is then an empty row.
    sg1->SelectRow(1);
    sg1->SetTopRow(1);
}
