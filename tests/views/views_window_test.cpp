// The statistics, catalogue and search windows, driven by element name under the
// offscreen platform in a store folder of their own.
#include "Gvar.h"
#include "TStringGrid.h"
#include "Unit3.h"
#include "Unit4.h"
#include "ViewTables.h"
#include "nomencl.h"
#include "serch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Finds a child of type T by object name. If none exists it records a non-fatal failure naming it
// and returns null, so callers about to dereference the result check it with ASSERT_NE.
template <class T>
T *element(QWidget *window, const char *name)
{
    T *e = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}

// Every column of one row, fixed columns included, as the grid holds them.
QStringList rowOf(const TStringGrid *g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->ColCount(); ++c)
        cells << g->Cells(c, row);
    return cells;
}

// True when every cell of rows first..last is empty.
bool emptyRows(const TStringGrid *g, int first, int last)
{
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < g->ColCount(); ++c)
            if (!g->Cells(c, r).isEmpty())
                return false;
    return true;
}

QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Builds ids of the form 1, register digit, six-digit number: reports(2, 3) gives 12000001,
// 12000002 and 12000003.
QStringList reports(int kassa, int n, const char *status = "0")
{
    QStringList ids;
    for (int i = 1; i <= n; ++i)
        ids << QStringLiteral("1%1%2").arg(kassa).arg(i, 6, 10, QLatin1Char('0'));
    return ids;
}

// Each id gets the same date and the given status in field 3.
viewtest::Rows uploadRows(const QStringList &ids, const char *status = "0")
{
    viewtest::Rows rows;
    for (const QString &id : ids)
        rows << QStringList{id, QStringLiteral("05.12.06"), QString::fromUtf8(status)};
    return rows;
}

using ViewWindows = viewtest::InStore;

// ---- statistics ---------------------------------------------------------------

TEST_F(ViewWindows, StatisticsWindowsElements)
{
    // The report and receipt windows differ in caption, timer name and interval, column count and
    // legend; everything else is checked alike.
    TForm3 reports;
    TForm4 receipts;
    const struct {
        TStatisticsForm *window;
        const char *caption, *timer;
        int interval, columns;
        QStringList legend;
    } cases[] = {
        {&reports, "Статистика по Отчетам", "Timer2", 100, 4,
         {"- отображает порядковый номер отчета для кассы", "- отображает глобальный порядковый номер отчета",
          "- отображает дату поступления отчета с кассы", "- отображает статус отправки отчета в Центральную Базу"}},
        {&receipts, "Статистика Поступлений", "Timer1", 50, 3,
         {"- отображает порядковый номер поступления", "- отображает дату получения поступления",
          "- отображает статус загрузки поступления в кассу"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.window->windowTitle(), QString::fromUtf8(c.caption));
        // Equal minimum and maximum sizes mean the frame cannot be resized.
        EXPECT_EQ(c.window->minimumSize(), c.window->maximumSize()) << "fixed-size frame";
        for (int k = 1; k <= 4; ++k) {
            auto *g = element<TStringGrid>(c.window, QStringLiteral("StringGrid%1").arg(k).toLatin1().constData());
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->accessibleName(), QStringLiteral("Касса №%1").arg(k));
            EXPECT_EQ(g->ColCount(), c.columns);
            EXPECT_EQ(g->FixedCols(), 0);
            EXPECT_EQ(g->RowCount(), 20);
        }
        QStringList labels;
        for (const QLabel *l : c.window->findChildren<QLabel *>())
            labels << l->text();
        for (const QString &line : c.legend)
            EXPECT_TRUE(labels.contains(line)) << line.toStdString();
        EXPECT_EQ(element<QPushButton>(c.window, "Button1")->text(), QStringLiteral("Обновить"));
        EXPECT_EQ(element<QPushButton>(c.window, "Button2")->text(), QStringLiteral("Закрыть"));
        auto *timer = element<QTimer>(c.window, c.timer);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), c.interval);
        // Single-shot and stopped, so it runs only after the window is opened from the menu.
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_FALSE(timer->isActive());
    }
}

// The menu's reset (N7): empty grids and headers at once, the load a moment later; the
// grids grow past 19 reports and keep their rows when fewer come.
TEST_F(ViewWindows, ReportStatisticsResetLoadAndGrowth)
{
    // 25 sent reports for register 1 and 3 for register 2; register 3 gets none.
    viewtest::WriteUpload(uploadRows(reports(1, 25) + reports(2, 3), "1"));
    TForm3 w;
    w.OpenFromMenu();
    EXPECT_TRUE(w.isVisible());
    // Opening writes the headers and arms the timer. Calling Timer2Timer directly runs the load
    // without waiting its 100 ms.
    EXPECT_TRUE(w.Timer2->isActive());
    const QStringList headers = {"№", "П. №", "Дата", "Статус"};
    EXPECT_EQ(rowOf(w.StringGrid1, 0), headers);
    w.Timer2Timer();
    EXPECT_FALSE(w.Timer2->isActive());
    // 25 reports grow grid 1 to 26 rows. Row 0 is the header, so report 25 sits in row 25.
    EXPECT_EQ(w.StringGrid1->RowCount(), 26);
    EXPECT_EQ(rowOf(w.StringGrid1, 25), (QStringList{"25", "25", "05.12.06", "Отправлен"}));
    // Three reports keep grid 2 at 20 rows, with rows 4..19 blank.
    EXPECT_EQ(w.StringGrid2->RowCount(), 20);
    EXPECT_EQ(rowOf(w.StringGrid2, 3), (QStringList{"3", "3", "05.12.06", "Отправлен"}));
    EXPECT_TRUE(emptyRows(w.StringGrid2, 4, 19));
    EXPECT_TRUE(emptyRows(w.StringGrid3, 1, 19));

    // Opened again over 3 unsent reports of register 1: nothing of the first load stays.
    viewtest::WriteUpload(uploadRows(reports(1, 3)));
    // A changed header cell shows whether reopening writes the headers again.
    w.StringGrid1->SetCells(1, 0, QStringLiteral("changed"));
    w.OpenFromMenu();
    EXPECT_EQ(rowOf(w.StringGrid1, 0), headers) << "headers written again";
    EXPECT_TRUE(emptyRows(w.StringGrid1, 1, 25)) << "emptied before the load";
    EXPECT_TRUE(emptyRows(w.StringGrid2, 1, 19));
    w.Timer2Timer();
    // The row count stays as the first load set it. Rows 4..25 were emptied by the reopen, not by
    // this load.
    EXPECT_EQ(w.StringGrid1->RowCount(), 26) << "3 reports leave the row count";
    EXPECT_EQ(rowOf(w.StringGrid1, 3), (QStringList{"3", "3", "05.12.06", ""})) << "unsent: status left empty";
    EXPECT_TRUE(emptyRows(w.StringGrid1, 4, 25));
    EXPECT_TRUE(emptyRows(w.StringGrid2, 1, 19));

    // "Обновить" reads the table again; "Закрыть" hides.
    viewtest::WriteUpload(uploadRows(reports(2, 1), "1"));
    // The button reloads at once, so its results are checked without a timer call. Register 1's
    // rows go blank because it has no reports now.
    w.Button1->click();
    EXPECT_TRUE(emptyRows(w.StringGrid1, 1, 25));
    EXPECT_EQ(rowOf(w.StringGrid2, 1), (QStringList{"1", "1", "05.12.06", "Отправлен"}));
    w.Button2->click();
    EXPECT_FALSE(w.isVisible());
}

// The menu's reset (N8) and the receipt grids: one row per receipt, shrinking too; a
// missing table shows headers and empty grids without a message.
TEST_F(ViewWindows, ReceiptStatisticsResetAndLoad)
{
    // No download table is written, so the load must leave the headers and the empty grids alone.
    TForm4 w;
    w.OpenFromMenu();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer1->isActive());
    w.Timer1Timer();
    for (TStringGrid *g : {w.StringGrid1, w.StringGrid2, w.StringGrid3, w.StringGrid4}) {
        EXPECT_EQ(rowOf(g, 0), (QStringList{"№", "Дата", "Статус"}));
        EXPECT_EQ(g->RowCount(), 20);
        EXPECT_TRUE(emptyRows(g, 1, 19));
    }

    viewtest::Rows rows;
    // 30 receipts. Only the last has state "3", in field 4, which is register 2's state.
    for (int i = 1; i <= 30; ++i)
        rows << QStringList{QStringLiteral("ПОСТ%1").arg(i, 4, 10, QLatin1Char('0')), "05.12.06", "", i == 30 ? "3" : ""};
    viewtest::WriteDownload(rows);
    w.Button1->click();
    // 30 receipts give 31 rows.
    EXPECT_EQ(w.StringGrid2->RowCount(), 31);
    EXPECT_EQ(rowOf(w.StringGrid2, 30), (QStringList{"30", "05.12.06", "Загружено"}));
    EXPECT_EQ(rowOf(w.StringGrid1, 30), (QStringList{"30", "05.12.06", ""}));

    // The first receipt has no readable number and register 1 state "2". The second has a number
    // and state "1".
    viewtest::WriteDownload({{"ПОСТ00X1", "06.12.06", "2"}, {"ПОСТ0002", "07.12.06", "1"}});
    w.OpenFromMenu();
    EXPECT_TRUE(emptyRows(w.StringGrid1, 1, 30));
    w.Timer1Timer();
    // Receipt grids shrink too: 2 receipts give 3 rows.
    EXPECT_EQ(w.StringGrid1->RowCount(), 3);
    EXPECT_EQ(rowOf(w.StringGrid1, 1), (QStringList{"", "06.12.06", "Загружено"})) << "no number, no old one";
    EXPECT_EQ(rowOf(w.StringGrid1, 2), (QStringList{"2", "07.12.06", ""}));
}

// ---- catalogue ----------------------------------------------------------------

class CatalogueWindow : public viewtest::InStore {
protected:
    // Each test gets a fresh catalogue window wired to a fresh search window, the one used by "По
    // вхождению".
    void SetUp() override
    {
        viewtest::InStore::SetUp();
        form_ = std::make_unique<TForm8>();
        search_ = std::make_unique<TForm9>();
        form_->SetSearchWindow(search_.get());
    }
    void TearDown() override
    {
        // Destroyed in reverse order of creation, the search window first.
        search_.reset();
        form_.reset();
        viewtest::InStore::TearDown();
    }
    // Opens the window from the menu and lets its timer load the grid.
    void open()
    {
        form_->OpenFromMenu();
        ASSERT_TRUE(form_->Timer1->isActive());
        form_->Timer1Timer();
    }
    // 13 characters: "46" followed by the number zero-padded to 11 digits, so barcode(1) is
    // 4600000000001.
    static QString barcode(int i) { return QStringLiteral("46%1").arg(i, 11, 10, QLatin1Char('0')); }

    std::unique_ptr<TForm8> form_;
    std::unique_ptr<TForm9> search_;
};

TEST_F(CatalogueWindow, Elements)
{
    TForm8 &w = *form_;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("XR Report Interface - Номенклатура"));
    EXPECT_EQ(w.minimumSize(), QSize(869, 709));
    const struct {
        const char *name, *caption;
    } buttons[] = {{"Button1", "Закрыть"},      {"Button2", "Обновить {Crtl+R}"}, {"Button3", "Найти вниз"},
                   {"Button4", "Найти вверх"}, {"Button5", "По вхождению"}};
    for (const auto &b : buttons)
        EXPECT_EQ(element<QPushButton>(&w, b.name)->text(), QString::fromUtf8(b.caption));
    // Button3 is the default, so Enter in Edit1 searches downward until another search button is
    // used.
    EXPECT_TRUE(w.Button3->isDefault());
    EXPECT_FALSE(w.Button4->isDefault());
    EXPECT_EQ(w.Button2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    const struct {
        const char *name, *caption;
    } checks[] = {{"CheckBox1", "По коду"}, {"CheckBox2", "По наимен."}, {"CheckBox3", "По цене"}};
    for (const auto &c : checks) {
        auto *box = element<QCheckBox>(&w, c.name);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(box->isChecked());
    }
    EXPECT_EQ(element<QListWidget>(&w, "ListBox1")->accessibleName(), QStringLiteral("Штрих-коды товара:"));
    EXPECT_NE(element<QLineEdit>(&w, "Edit1"), nullptr);
    auto *sg1 = element<TStringGrid>(&w, "sg1");
    // 40 rows whatever the catalogue holds, with column 0 fixed for the running number.
    EXPECT_EQ(sg1->RowCount(), 40);
    EXPECT_EQ(sg1->FixedCols(), 1);
    EXPECT_EQ(rowOf(sg1, 0), (QStringList{"№", "Код:", "Наименование:", "ШК:", "Цена:", "Дата получения"}));
    const int widths[] = {30, 45, 370, 25, 51, 108};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(sg1->columnWidth(c), widths[c]);
    auto *timer = element<QTimer>(&w, "Timer1");
    EXPECT_EQ(timer->interval(), 50);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_FALSE(timer->isActive());
}

TEST_F(CatalogueWindow, GridOnlyGrowsAndShowsRecordOnesBarcodes)
{
    // With three goods the grid keeps 40 rows, row 1 is selected, and its barcodes fill the list.
    viewtest::WriteCatalogue(viewtest::Goods(3));
    open();
    TStringGrid *g = form_->sg1;
    EXPECT_EQ(g->RowCount(), 40);
    EXPECT_EQ(rowOf(g, 1), (QStringList{"1", "A1", "Товар 1", "1", "1,50", "05.12.06"}));
    EXPECT_EQ(rowOf(g, 3)[1], QStringLiteral("A3"));
    EXPECT_TRUE(emptyRows(g, 4, 39));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(items(form_->ListBox1), QStringList{barcode(1)});

    viewtest::WriteCatalogue(viewtest::Goods(45));
    form_->Button2Click();
    // 45 goods outgrow the 39 data rows, giving 46 rows.
    EXPECT_EQ(g->RowCount(), 46);
    EXPECT_EQ(rowOf(g, 45)[1], QStringLiteral("A45"));

    viewtest::WriteCatalogue(viewtest::Goods(3));
    form_->Button2Click();
    EXPECT_EQ(g->RowCount(), 46) << "the grid never shrinks";
    // Rows past the 3 goods are emptied rather than removed.
    EXPECT_TRUE(emptyRows(g, 4, 45));

    // A table that is gone empties the rows, without a message.
    QFile::remove(QStringLiteral("base/database.dbf"));
    form_->Button2Click();
    EXPECT_TRUE(emptyRows(g, 1, 45));
}

TEST_F(CatalogueWindow, UserSelectionShowsThatRecordsBarcodes)
{
    // Barcodes come from the fields after the fifth. The empty fields between 221 and 224 in
    // record two do not show in the list.
    viewtest::WriteCatalogue({{"A1", "x", "1", "", "", "111"}, {"A2", "y", "2", "", "", "221", "", "", "224"}});
    open();
    form_->show();
    // Real key events need the window to be on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    EXPECT_EQ(items(form_->ListBox1), QStringList{"111"});
    QTest::keyClick(form_->sg1->viewport(), Qt::Key_Down);
    EXPECT_EQ(form_->sg1->Row(), 2);
    EXPECT_EQ(items(form_->ListBox1), (QStringList{"221", "224"}));
    QTest::keyClick(form_->sg1->viewport(), Qt::Key_Down);
    EXPECT_TRUE(items(form_->ListBox1).isEmpty()) << "a row below the last record";
}

TEST_F(CatalogueWindow, StepSearchAndTheDefaultButton)
{
    viewtest::Rows goods = viewtest::Goods(200);
    goods[0][1] = QStringLiteral("Молоко");
    goods[49][1] = QStringLiteral("МОЛОКО топлёное");
    viewtest::WriteCatalogue(goods);
    open();
    TForm8 &w = *form_;
    w.resize(869, 709);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    w.Edit1->setText(QStringLiteral("молоко"));
    w.Button3->click(); // from row 1: row 1 itself is not looked at
    // Down from row 1, rows 2..49 don't contain "молоко" and row 50 does; case is ignored.
    EXPECT_EQ(w.sg1->Row(), 50);
    // The found row is scrolled to the top.
    EXPECT_EQ(w.sg1->TopRow(), 50);
    EXPECT_EQ(items(w.ListBox1), QStringList{barcode(50)});
    EXPECT_TRUE(w.Button3->isDefault());

    w.Button3->click(); // nothing further down: the selection stays
    EXPECT_EQ(w.sg1->Row(), 50);

    // Up from row 50, row 1 is the next match, and the button used last becomes the default.
    w.Button4->click();
    EXPECT_EQ(w.sg1->Row(), 1);
    EXPECT_TRUE(w.Button4->isDefault());
    EXPECT_FALSE(w.Button3->isDefault());

    // Enter repeats the last direction: up from row 1 finds nothing.
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.sg1->Row(), 1);
    // From row 60, the repeated upward search passes rows 59..51 and stops at 50.
    w.sg1->SelectRow(60);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.sg1->Row(), 50);
    EXPECT_EQ(w.sg1->TopRow(), 50);

    // Price and code; only what is checked counts.
    w.CheckBox1->setChecked(false);
    w.CheckBox2->setChecked(false);
    // Matching is by containment. Down from 50, prices "51,50".."56,50" miss "7,50" and "57,50"
    // contains it, so the search lands on row 57.
    w.Edit1->setText(QStringLiteral("7,50"));
    w.Button3->click();
    EXPECT_EQ(w.sg1->Row(), 57);
    w.CheckBox3->setChecked(false);
    w.sg1->SelectRow(1);
    w.Button3->click();
    EXPECT_EQ(w.sg1->Row(), 1) << "nothing checked, nothing found";
}

TEST_F(CatalogueWindow, BarcodeLookupOnEnter)
{
    viewtest::WriteCatalogue(viewtest::Goods(30));
    open();
    TForm8 &w = *form_;
    w.sg1->SelectRow(20);
    // Edit1 is still empty; the click only makes "Найти вверх" the default.
    w.Button4->click(); // the default button is now "Найти вверх"
    for (QCheckBox *c : {w.CheckBox1, w.CheckBox2, w.CheckBox3})
        c->setChecked(false);

    // A text equal to a barcode in the catalogue is looked up directly.
    w.Edit1->setText(barcode(25));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.sg1->Row(), 25) << "found wherever the selection is, whatever is checked";
    EXPECT_EQ(items(w.ListBox1), QStringList{barcode(25)});
    EXPECT_TRUE(w.Button4->isDefault()) << "the lookup leaves the default button";

    // Not a barcode: the default button's step search, as described.
    w.CheckBox1->setChecked(true);
    w.Edit1->setText(QStringLiteral("A1"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // Up from 25, codes A24..A20 don't contain "A1" and A19 does.
    EXPECT_EQ(w.sg1->Row(), 19) << "up from 25: A19";
    w.Edit1->setText(QStringLiteral("A2"));
    w.Button3->click();
    // Down from 19, A20 is the first code containing "A2".
    EXPECT_EQ(w.sg1->Row(), 20);
    w.Edit1->setText(barcode(3));
    w.Button3->click();
    EXPECT_EQ(w.sg1->Row(), 20) << "the buttons search the checked columns only";
}

TEST_F(CatalogueWindow, TheNextScanReplacesTheLastOne)
{
    viewtest::WriteCatalogue(viewtest::Goods(30));
    open();
    TForm8 &w = *form_;
    // A scanner types the code and Enter, code after code, into the search box.
    for (int recNo : {25, 7, 7, 12}) {
        // Record 7 comes twice: the repeat must still find it, even though the text is already in
        // the box.
        SCOPED_TRACE(recNo);
        QTest::keyClicks(w.Edit1, barcode(recNo));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_EQ(w.Edit1->text(), barcode(recNo));
        // After Enter the whole text is selected, so the next typed code replaces it instead of
        // being appended.
        EXPECT_EQ(w.Edit1->selectedText(), barcode(recNo));
        EXPECT_EQ(w.sg1->Row(), recNo);
        EXPECT_EQ(items(w.ListBox1), QStringList{barcode(recNo)});
    }
    // A text that is no barcode is searched for as before, and replaced the same way.
    QTest::keyClicks(w.Edit1, QStringLiteral("A1"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.Edit1->selectedText(), QStringLiteral("A1"));
    QTest::keyClicks(w.Edit1, barcode(3));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // The barcode typed over the selected "A1" is looked up on its own.
    EXPECT_EQ(w.sg1->Row(), 3);
}

TEST_F(CatalogueWindow, CtrlRReloads)
{
    viewtest::WriteCatalogue(viewtest::Goods(2));
    open();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    viewtest::WriteCatalogue(viewtest::Goods(5));
    // Ctrl+R reaches Button2 through its shortcut even with Edit1 focused. The wait polls up to 2
    // s for row 5's code, because the click comes after the visible press.
    QTest::keyClick(form_->Edit1, Qt::Key_R, Qt::ControlModifier);
    // A button's shortcut presses it visibly: the click follows a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->sg1->Cells(1, 5) == QStringLiteral("A5"); }, 2000));
}

// "По вхождению": the snapshot of every data row, the choices and the text handed over,
// the search a moment later.
TEST_F(CatalogueWindow, HandOverToTheSearchWindow)
{
    viewtest::WriteCatalogue(viewtest::Goods(20));
    open();
    // With the name column off, the search window must get the code and price choices only.
    form_->CheckBox2->setChecked(false);
    form_->Edit1->setText(QStringLiteral("A1"));
    form_->Button5->click();

    // Rows 1..39 of the 40-row grid; after 20 goods, 19 of them are empty.
    EXPECT_EQ(CatalogueSnapshot().size(), 39) << "one entry per data row, empty rows included";
    EXPECT_EQ(CatalogueSnapshot()[0].col, (std::array<QString, 5>{"A1", "Товар 1", "1", "1,50", "05.12.06"}));
    EXPECT_TRUE(CatalogueSnapshot()[38].col[0].isEmpty());
    TForm9 &s = *search_;
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.CheckBox1->isChecked());
    EXPECT_FALSE(s.CheckBox2->isChecked());
    EXPECT_TRUE(s.CheckBox3->isChecked());
    EXPECT_EQ(s.Edit1->text(), QStringLiteral("A1"));
    ASSERT_TRUE(s.Timer1->isActive());
    s.Timer1Timer();
    EXPECT_FALSE(s.Timer1->isActive());
    // "A1" in the code or price matches goods 1 and 10..19. Those 11 results fill rows 1..11 of
    // 14, leaving rows 12 and 13 blank.
    EXPECT_EQ(s.sg1->RowCount(), 14);
    EXPECT_EQ(rowOf(s.sg1, 1), (QStringList{"1", "A1", "Товар 1", "1", "1,50", "05.12.06"}));
    EXPECT_EQ(rowOf(s.sg1, 11), (QStringList{"11", "A19", "Товар 19", "1", "19,50", "05.12.06"}));
    EXPECT_TRUE(emptyRows(s.sg1, 12, 13));
}

// ---- search -------------------------------------------------------------------

TEST_F(CatalogueWindow, SearchGridStartsFromFourteenRowsAndGrows)
{
    TForm9 &s = *search_;
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Поиск по вхождению"));
    EXPECT_EQ(s.minimumSize(), QSize(666, 310));
    // 15 rows before any search. Searches below with 11 or 2 results leave 14 rows.
    EXPECT_EQ(s.sg1->RowCount(), 15);
    EXPECT_EQ(rowOf(s.sg1, 0), (QStringList{"№", "Код:", "Наименование:", "ШК:", "Цена:", "Дата получения"}));
    EXPECT_EQ(element<QPushButton>(&s, "Button2")->text(), QStringLiteral("Найти"));
    EXPECT_EQ(element<QPushButton>(&s, "Button1")->text(), QStringLiteral("Закрыть"));
    const int widths[] = {30, 43, 372, 27, 50, 107};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(s.sg1->columnWidth(c), widths[c]);

    // The snapshot is shared between the windows; the test fills it directly instead of going
    // through the catalogue.
    QVector<Ttbl> &snapshot = CatalogueSnapshot();
    snapshot.clear();
    for (int i = 1; i <= 30; ++i)
        snapshot.append(Ttbl{{QStringLiteral("K%1").arg(i), i <= 20 ? QStringLiteral("Хлеб") : QStringLiteral("Сыр"),
                              QStringLiteral("0"), QStringLiteral("10,00"), QString()}});
    s.show();
    EXPECT_TRUE(s.Button2->isDefault());

    // Upper-case text still matches "Хлеб", and 20 results give 21 rows.
    s.Edit1->setText(QStringLiteral("ХЛЕБ"));
    s.Button2->click();
    EXPECT_EQ(s.sg1->RowCount(), 21) << "20 results";
    EXPECT_EQ(rowOf(s.sg1, 20), (QStringList{"20", "K20", "Хлеб", "0", "10,00", ""}));

    s.Edit1->setText(QStringLiteral("K2"));
    QTest::keyClick(s.Edit1, Qt::Key_Return); // Enter: the default button
    EXPECT_EQ(s.sg1->RowCount(), 14);
    EXPECT_EQ(rowOf(s.sg1, 1)[1], QStringLiteral("K2"));
    EXPECT_EQ(rowOf(s.sg1, 11), (QStringList{"11", "K29", "Сыр", "0", "10,00", ""})) << "K2, K20..K29";
    EXPECT_TRUE(emptyRows(s.sg1, 12, 13));

    s.Edit1->setText(QStringLiteral("K3"));
    s.Button2->click();
    EXPECT_EQ(s.sg1->RowCount(), 14);
    // "K3" is contained only in K3 and K30.
    EXPECT_EQ(rowOf(s.sg1, 2)[1], QStringLiteral("K30"));
    EXPECT_TRUE(emptyRows(s.sg1, 3, 13));

    s.Edit1->clear();
    s.Button2->click();
    EXPECT_TRUE(emptyRows(s.sg1, 1, 13)) << "an empty text lists nothing";
    s.Button1->click();
    EXPECT_FALSE(s.isVisible());
}

} // namespace
