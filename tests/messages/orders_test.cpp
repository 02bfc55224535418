// The orders list and the order text window, driven by element name, with the orders
// folder on a desktop of the test's own (XR_DESKTOP_DIR).
#include "CodePage.h"
#include "DbfFixture.h"
#include "ShowMessage.h"
#include "TStringGrid.h"
#include "prikazi.h"
#include "prikazi2.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own desktop folder, named through XR_DESKTOP_DIR. The orders folder
// "Приказы_Одежда" sits under it. The list window is wired to open orders in the text window.
// Shown messages are collected rather than displayed.
class Orders : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = desktop.filePath("Приказы_Одежда");
        QDir().mkpath(folder);
        list.SetOrderWindow(&text);
        // The hook is cleared in TearDown, so no later message calls into a fixture that is gone.
        SetShowMessageHook([this](const QString &m) { messages << m; });
    }
    void TearDown() override
    {
        SetShowMessageHook({});
        list.hide();
        text.hide();
    }
    void order(const QString &name, const QString &content)
    {
        // Orders are written in Windows-1251, the encoding the reader decodes.
        ASSERT_TRUE(dbftest::writeAll(folder + "/" + name,
                                      *xr::platform::encode(content, xr::platform::CodePage::Win1251)));
    }
    void open()
    {
        list.OpenFromMenu();
        // OpenFromMenu starts the single-shot Timer1. The test waits up to five seconds for it to
        // stop, then lets pending events run briefly.
        QTRY_VERIFY_WITH_TIMEOUT(!list.Timer1->isActive(), 5000);
        QTest::qWait(10);
    }
    // The data row whose "Поступлен." cell is key; 0 when none.
    int rowOf(const QString &key) const
    {
        // Row 0 is the header, and column 2 holds the file key.
        for (int r = 1; r < list.sg1->RowCount(); ++r)
            if (list.sg1->Cells(2, r) == key)
                return r;
        return 0;
    }
    void choose(int row)
    {
        // Grid rows count the header as row 0 while the model's rows do not, hence row - 1.
        list.sg1->selectionModel()->setCurrentIndex(list.sg1->model()->index(row - 1, 1),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QTemporaryDir desktop;
    // The initializer reads desktop.path(), so desktop must stay declared before env.
    dbftest::EnvGuard env{"XR_DESKTOP_DIR", desktop.path().toStdString()};
    QString folder;
    TForm10 list;
    TForm11 text;
    QStringList messages;
};

TEST_F(Orders, ElementsAndCaptions)
{
    EXPECT_EQ(list.objectName(), "Form10");
    EXPECT_EQ(list.windowTitle(), "Приказы...");
    EXPECT_EQ(list.minimumSize(), QSize(488, 645));
    auto *grid = list.findChild<TStringGrid *>("sg1");
    ASSERT_TRUE(grid);
    // These are the widths and captions of the four grid columns, the header row included.
    const int widths[] = {26, 59, 63, 136};
    const char *header[] = {"№:", "Приказ:", "Поступлен.", "Дата:"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
        EXPECT_EQ(grid->Cells(c, 0), QString::fromUtf8(header[c]));
    }
    const struct {
        QWidget *window;
        const char *name, *caption;
    } buttons[] = {{&list, "Button1", "Открыть выбранный"}, {&list, "Button2", "Закрыть"}, {&list, "Button3", "Вверх"},
                   {&list, "Button4", "Вниз"},              {&text, "Button1", "Закрыть"}, {&text, "Button3", "Найти далее"}};
    for (const auto &b : buttons) {
        auto *button = b.window->findChild<QPushButton *>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
    }
    // Button3 is the default, so Enter in the text window acts as find next.
    EXPECT_TRUE(text.Button3->isDefault());
    auto *timer = list.findChild<QTimer *>("Timer1");
    EXPECT_EQ(timer->interval(), 50);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(list.findChild<QLineEdit *>("LabeledEdit1")->accessibleName(), "Поиск:");
    EXPECT_EQ(text.objectName(), "Form11");
    EXPECT_EQ(text.minimumSize(), QSize(786, 694));
    auto *memo = text.findChild<QPlainTextEdit *>("Memo1");
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(text.findChild<QLineEdit *>("LabeledEdit1")->accessibleName(), "Поиск:");
}

// The a0000001 file fails the "t*.txt" mask, so five files are listed and the grid has six rows
// with its header. The binary t0000003 is still listed, with empty cells. "tx.txt" keeps its full
// name as key. Numbers are cut to eight characters.
TEST_F(Orders, ListsOrderFilesAndOpensTheSelectedOne)
{
    const QString first = "Приказ № 12 от 05.03.2008 г. В связи с инвентаризацией\r\nмагазин закрыть в 16:00.\r\n";
    order("t0000001.txt", first);
    order("t0000002.txt", "Москва\r\nПриказ № 1234567890 от 01.02.2009 г. В связи с переездом\r\n");
    order("tx.txt", "Приказ № 7 без даты");
    order("T0000004.TXT", "Приказ № 44 от 04.04.2004 г. В связи");
    ASSERT_TRUE(dbftest::writeAll(folder + "/t0000003.txt", QByteArray("\x00\x01\xFF\xFE binary", 12)));
    order("a0000001.txt", "Приказ № 99 от 09.09.2009 г. В связи");
    open();
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(list.sg1->RowCount(), 6);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(list.sg1->Cells(0, r), QString::number(r)) << "numbered in the file system's order";
    const struct {
        const char *key, *number, *date;
    } rows[] = {{"t0000001", "12 от 05", "05.03.2008 "},
                {"t0000002", "12345678", "01.02.2009 "},
                {"tx.txt", "7 без да", ""},
                {"T0000004", "44 от 04", "04.04.2004 "},
                {"t0000003", "", ""}}; // not an order: listed, nothing to show
    for (const auto &r : rows) {
        const int row = rowOf(QString::fromUtf8(r.key));
        ASSERT_GT(row, 0) << r.key;
        EXPECT_EQ(list.sg1->Cells(1, row), QString::fromUtf8(r.number)) << r.key;
        EXPECT_EQ(list.sg1->Cells(3, row), QString::fromUtf8(r.date)) << r.key;
    }

    choose(rowOf("t0000001"));
    list.Button1->click();
    ASSERT_TRUE(text.isVisible());
    // The title is "Приказ № " followed by the number cell.
    EXPECT_EQ(text.windowTitle(), "Приказ № 12 от 05");
    // The window shows CR LF as single line ends and drops the final line end. Focus goes to the
    // search box.
    EXPECT_EQ(text.Memo1->toPlainText(), "Приказ № 12 от 05.03.2008 г. В связи с инвентаризацией\nмагазин закрыть в 16:00.");
    EXPECT_EQ(text.focusWidget(), text.LabeledEdit1);

    // tx.txt is looked for as tx.txt.txt: nothing happens.
    text.hide();
    choose(rowOf("tx.txt"));
    list.Button1->click();
    EXPECT_FALSE(text.isVisible());
    // A double click opens the selected order; a file gone since the list was built does nothing.
    choose(rowOf("t0000002"));
    emit list.sg1->CellDblClick(rowOf("t0000002"));
    EXPECT_TRUE(text.isVisible());
    EXPECT_EQ(text.windowTitle(), "Приказ № 12345678");
    text.hide();
    // Once its file is removed after the list was built, opening the order does nothing. The
    // selection stays and no message is shown.
    QFile::remove(folder + "/t0000001.txt");
    choose(rowOf("t0000001"));
    list.Button1->click();
    EXPECT_FALSE(text.isVisible());
    EXPECT_EQ(list.SelectedOrderRow(), rowOf("t0000001"));
    EXPECT_TRUE(messages.isEmpty());

    // Opened again from the menu, the list is built anew.
    open();
    // Reopening rebuilds the list. Four files and the header give five rows.
    EXPECT_EQ(list.sg1->RowCount(), 5);
    EXPECT_EQ(rowOf("t0000001"), 0);
}

TEST_F(Orders, MissingOrEmptyFolderGivesAnEmptyList)
{
    order("t0000001.txt", "Приказ № 1 от 01.01.2001 г. В связи");
    open();
    ASSERT_EQ(list.sg1->RowCount(), 2);
    QDir(folder).removeRecursively();
    open();
    // Even with no folder, the grid keeps one data row, whose cells are all blank. Opening it
    // shows nothing and reports nothing.
    EXPECT_EQ(list.sg1->RowCount(), 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(list.sg1->Cells(c, 1).isEmpty());
    choose(1);
    list.Button1->click();
    EXPECT_FALSE(text.isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Orders, AnUnreadableOrderIsReportedAndTheListStaysAsFarAsBuilt)
{
    // A matching sub-folder is scanned; its files are then looked for in the orders folder.
    QDir(folder).mkpath("t_sub.txt");
    ASSERT_TRUE(dbftest::writeAll(folder + "/t_sub.txt/t0000009.txt", "x"));
    open();
    // The sub-folder matches the mask, so it is scanned. Its file is then sought directly in the
    // orders folder, is not found, and is reported by name. The list keeps only its one blank row.
    EXPECT_EQ(messages, QStringList{"Не могу прочитать файл приказа t0000009.txt"});
    EXPECT_EQ(list.sg1->RowCount(), 2);
    EXPECT_TRUE(list.sg1->Cells(0, 1).isEmpty());
}

TEST_F(Orders, AVeryLargeFileIsListedButNotOpened)
{
    QByteArray big = *xr::platform::encode(QString("Приказ № 5 от 05.05.2005 г. В связи\r\n"),
                                           xr::platform::CodePage::Win1251);
    // Nine MiB of filler go after a normal first line. The header is still read for the list, but
    // opening the file is refused past 8 MB.
    big += QByteArray(9 << 20, 'x');
    ASSERT_TRUE(dbftest::writeAll(folder + "/t0000005.txt", big));
    open();
    ASSERT_EQ(list.sg1->RowCount(), 2);
    EXPECT_EQ(list.sg1->Cells(1, 1), "5 от 05.");
    choose(1);
    list.Button1->click();
    EXPECT_FALSE(text.isVisible());
    EXPECT_EQ(messages, QStringList{"Файл t0000005.txt слишком велик для приказа (больше 8 МБ), он не открыт."});
}

TEST_F(Orders, ListSearchEndsOnTheFarthestMatch)
{
    // Order i has number i*11 and day i. Every date holds ".03.2008", while "55 от" appears only
    // in order 5's number cell.
    for (int i = 1; i <= 12; ++i)
        order(QString("t%1.txt").arg(i, 7, 10, QChar('0')),
              QString("Приказ № %1 от %2.03.2008 г. В связи").arg(i * 11).arg(i, 2, 10, QChar('0')));
    open();
    ASSERT_EQ(list.sg1->RowCount(), 13);
    // Every row holds the text: "Вниз" ends on the last row, "Вверх" on the first.
    list.sg1->SelectRow(1);
    list.LabeledEdit1->setText(".03.2008");
    list.Button4->click();
    // Both search buttons move to the farthest matching row in their direction, here the last row
    // and then the first.
    EXPECT_EQ(list.sg1->Row(), 12);
    list.Button3->click();
    EXPECT_EQ(list.sg1->Row(), 1);
    // One row holds it, wherever the file system put it.
    const int row55 = rowOf("t0000005");
    // The start row is chosen to differ from row55, so the search has to move.
    list.sg1->SelectRow(row55 == 1 ? 2 : 1);
    list.LabeledEdit1->setText("55 от");
    list.Button4->click();
    list.Button3->click();
    EXPECT_EQ(list.sg1->Row(), row55);
    EXPECT_EQ(list.SelectedOrderRow(), row55) << "the row the search highlights is the order row";
}

TEST_F(Orders, WhateverMovesTheHighlightTheHighlightedOrderOpens)
{
    for (int i = 1; i <= 3; ++i)
        order(QString("t%1.txt").arg(i, 7, 10, QChar('0')), QString("Приказ № %1 от 0%1.03.2008 г. В связи").arg(i));
    open();
    ASSERT_EQ(list.sg1->RowCount(), 4);
    // The first character after "Приказ № " in the title is compared with the first character of
    // row 2's number cell.
    const auto numberShown = [&] { return text.windowTitle().mid(QString("Приказ № ").size(), 1); };
    struct Case {
        const char *how;
        std::function<void()> open;
    } cases[] = {
        {"arrow down, Enter", [&] {
             list.sg1->SelectRow(1);
             QTest::keyClick(list.sg1, Qt::Key_Down);
             QTest::keyClick(list.sg1, Qt::Key_Return);
         }},
        {"arrow down, \"Открыть выбранный\"", [&] {
             list.sg1->SelectRow(1);
             QTest::keyClick(list.sg1, Qt::Key_Down);
             list.Button1->click();
         }},
        {"list search, double click", [&] {
             list.sg1->SelectRow(1);
             // Row 2's number cell is unique, so searching down from row 1 lands on row 2.
             list.LabeledEdit1->setText(list.sg1->Cells(1, 2));
             list.Button4->click();
             emit list.sg1->CellDblClick(list.sg1->Row());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        text.hide();
        c.open();
        ASSERT_TRUE(text.isVisible());
        EXPECT_EQ(list.sg1->Row(), 2);
        EXPECT_EQ(numberShown(), list.sg1->Cells(1, 2).left(1)) << "the order of the highlighted row";
    }
}

TEST_F(Orders, FindNextWalksTheOccurrencesThenStartsAgain)
{
    order("t0000001.txt", "от от от");
    order("t0000002.txt", "первая\r\nвторая СТРОКА");
    open();
    choose(rowOf("t0000001"));
    list.Button1->click();
    ASSERT_TRUE(text.isVisible());
    text.LabeledEdit1->setText("от");
    const auto selection = [&] {
        const QTextCursor c = text.Memo1->textCursor();
        return std::make_pair(c.selectionStart(), c.selectedText());
    };
    // A hit selects the text in Memo1 and moves focus there. Enter in the search box and Enter in
    // the text then act like the button.
    text.Button3->click();
    EXPECT_EQ(selection(), std::make_pair(0, QString("от")));
    EXPECT_EQ(text.focusWidget(), text.Memo1);
    QTest::keyClick(text.LabeledEdit1, Qt::Key_Return); // Enter in the search box
    EXPECT_EQ(selection().first, 3);
    QTest::keyClick(text.Memo1, Qt::Key_Return); // Enter in the text
    EXPECT_EQ(selection().first, 6);
    EXPECT_TRUE(messages.isEmpty());
    // The fourth press misses. It shows the message and resets the position to 0, so the next
    // press starts from the top.
    text.Button3->click();
    EXPECT_EQ(messages, QStringList{"Текст \"от\" не найден."});
    EXPECT_EQ(text.SearchPosition(), 0);
    text.Button3->click();
    EXPECT_EQ(selection().first, 0);
    EXPECT_TRUE(text.Button3->isDefault());

    // The position is kept when another order is opened; line ends count two characters.
    choose(rowOf("t0000002"));
    list.Button1->click();
    text.LabeledEdit1->setText("строка");
    text.Button3->click();
    // The search starts from position 3, kept from the last hit. "СТРОКА" is at 15 in the CR LF
    // text and at 14 in the window, which counts one character per line end. The next position is
    // 15 + 6 + 1 = 22. The selection shows the text's own letter case.
    EXPECT_EQ(selection(), std::make_pair(14, QString("СТРОКА")));
    EXPECT_EQ(text.SearchPosition(), 22);

    messages.clear();
    text.LabeledEdit1->clear();
    text.Button3->click();
    EXPECT_EQ(messages, QStringList{"Текст \"\" не найден."});
}

TEST_F(Orders, ABuildAskedForDuringABuildFollowsIt)
{
    for (int i = 1; i <= 3; ++i)
        order(QString("t000000%1.txt").arg(i), "Приказ № 1 от 01.01.2001 г. В связи");
    bool nestedReturned = false;
    // Runs inside the scan's event processing, as a menu click would.
    QTimer::singleShot(0, [&] {
        order("t0000099.txt", "Приказ № 99 от 09.09.2009 г. В связи");
        list.Timer1Timer();
        nestedReturned = true;
    });
    list.Timer1Timer();
    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(list.sg1->RowCount(), 5);
    EXPECT_GT(rowOf("t0000099"), 0);
}

} // namespace
