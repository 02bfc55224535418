// The string grid: cells by column and row, header row, row counts, selection, top row.
#include "TStringGrid.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(StringGrid, CellsRowsAndTheHeaderRow)
{
    // Three columns and five rows. The row count includes header row 0, which the view shows as
    // its header, so the model has 4 rows.
    TStringGrid g(nullptr, "sg1", QStringLiteral("Почта"), 3, 5, 1);
    EXPECT_EQ(g.objectName(), QStringLiteral("sg1"));
    EXPECT_EQ(g.accessibleName(), QStringLiteral("Почта"));
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.model()->rowCount(), 4) << "the header row is the view's header";

    g.SetRow(0, {}); // row 0 is not a data row: ignored
    g.SetCells(0, 0, QStringLiteral("№"));
    g.SetCells(1, 0, QStringLiteral("Тема:"));
    g.SetRow(2, {QStringLiteral("2"), QStringLiteral("привет")}); // missing cells empty
    g.SetCells(2, 4, QStringLiteral("last"));
    // Column 3 and row 5 are past the last column and row, so both writes are ignored.
    g.SetCells(3, 1, QStringLiteral("no such column"));
    g.SetCells(0, 5, QStringLiteral("no such row"));
    // The U+FFFF character is dropped, so "a", U+FFFF, "b" reads back as "ab".
    g.SetCells(1, 3, QStringLiteral("a") + QChar(0xFFFF) + QStringLiteral("b"));

    const struct {
        int col, row;
        const char *text;
    } cells[] = {{0, 0, "№"}, {1, 0, "Тема:"}, {2, 0, ""}, {0, 2, "2"}, {1, 2, "привет"}, {2, 2, ""},
                 {2, 4, "last"}, {1, 1, ""}, {3, 1, ""}, {0, 5, ""}, {-1, 1, ""}, {1, 3, "ab"}, {2, 3, ""}};
    for (const auto &c : cells)
        EXPECT_EQ(g.Cells(c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;
    // A header cell is the view's horizontal header data. Grid row 2 is model row 1, because row 0
    // is not in the model.
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Тема:"));
    EXPECT_EQ(g.model()->data(g.model()->index(1, 1)).toString(), QStringLiteral("привет"));
}

TEST(StringGrid, RowFromViews)
{
    TStringGrid g(nullptr, "g", QString(), 3, 3, 0);
    const QString odd = QStringLiteral("x") + QChar(0xFFFF) + QStringLiteral("y");
    // Views past the last column are ignored, and the U+FFFF in odd is dropped. A shorter list
    // leaves the remaining cells empty.
    const std::array<QStringView, 4> four = {u"a", odd, u"c", u"beyond the last column"};
    const std::array<QStringView, 1> one = {u"z"};
    const std::array<QStringView, 3> none = {};
    g.SetRowViews(1, four);
    g.SetRowViews(2, one);
    g.SetRowViews(0, one); // the header row is not a data row
    // With 3 rows the last row is 2, so row 3 is ignored like row 0.
    g.SetRowViews(3, one); // no such row
    EXPECT_EQ((QStringList{g.Cells(0, 1), g.Cells(1, 1), g.Cells(2, 1)}), (QStringList{"a", "xy", "c"}));
    EXPECT_EQ((QStringList{g.Cells(0, 2), g.Cells(1, 2), g.Cells(2, 2)}), (QStringList{"z", "", ""}));
    EXPECT_EQ(g.Cells(0, 0), QString());
    // Three null views clear every cell of row 1.
    g.SetRowViews(1, none);
    EXPECT_EQ(g.Cells(0, 1) + g.Cells(1, 1) + g.Cells(2, 1), QString());
}

TEST(StringGrid, RowCountGrowsShrinksAndGrowToNeverShrinks)
{
    TStringGrid g(nullptr, "sg1", QString(), 2, 3, 0);
    g.SetRow(2, {QStringLiteral("x"), QStringLiteral("y")});
    // Growing the grid keeps existing cells and adds empty rows.
    g.SetRowCount(26);
    EXPECT_EQ(g.RowCount(), 26);
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("x"));
    EXPECT_EQ(g.Cells(0, 25), QString());
    // GrowTo never lowers the count: 10 leaves 26 rows, and 41 raises the count to 41.
    g.GrowTo(10);
    EXPECT_EQ(g.RowCount(), 26);
    g.GrowTo(41);
    EXPECT_EQ(g.RowCount(), 41);
    g.SetRowCount(2);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(0, 2), QString()) << "dropped rows are gone";
    // Counts below 2 are raised to 2.
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 2) << "the header and one data row always remain";
}

TEST(StringGrid, ClearCellsKeepsTheColumnsAndRowsBeforeIt)
{
    TStringGrid g(nullptr, "g", QString(), 3, 4, 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetCells(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    // Clears from column 1 and row 1 onward. Column 0 and the header row keep their texts, for
    // example "10" for column 1, row 0.
    g.ClearCells(1, 1);
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("10")) << "header kept";
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("02")) << "column 0 kept";
    EXPECT_EQ(g.Cells(1, 2), QString());
    EXPECT_EQ(g.Cells(2, 3), QString());
    // From (0, 0) the whole grid is cleared, header row included.
    g.ClearCells(0, 0);
    EXPECT_EQ(g.Cells(0, 0), QString());
    EXPECT_EQ(g.Cells(0, 3), QString());
}

TEST(StringGrid, OnlyTheUserSelectingACellSignalsIt)
{
    TStringGrid g(nullptr, "g", QString(), 2, 30, 1);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy select(&g, &TStringGrid::SelectCell);
    QSignalSpy enter(&g, &TStringGrid::EnterPressed);
    EXPECT_EQ(g.Row(), 1);

    // SelectRow moves the current row without emitting SelectCell.
    g.SelectRow(7);
    EXPECT_EQ(g.Row(), 7);
    EXPECT_EQ(select.count(), 0) << "a selection the program makes is not a user's choice";
    // Grid row 7 is model row 6, because the header is not a model row.
    EXPECT_TRUE(g.selectionModel()->isRowSelected(6, {})) << "the whole row is selected";

    QTest::keyClick(g.viewport(), Qt::Key_Down);
    EXPECT_EQ(g.Row(), 8);
    ASSERT_EQ(select.count(), 1);
    // SelectCell carries the new row as its second argument: 8 after Down from 7.
    EXPECT_EQ(select.at(0).at(1).toInt(), 8);

    QTest::keyClick(g.viewport(), Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    // EnterPressed carries the current row as its first argument.
    EXPECT_EQ(enter.at(0).at(0).toInt(), 8);

    g.SetRowCount(40); // keeps the selection, says nothing
    EXPECT_EQ(g.Row(), 8);
    EXPECT_EQ(select.count(), 1);
}

TEST(StringGrid, TopRowScrollsAndBatchUpdatesKeepTheSelection)
{
    TStringGrid g(nullptr, "g", QString(), 2, 2, 0);
    g.SetDefaultRowHeight(16);
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.BeginUpdate();
    // 100001 rows are header row 0 plus 100000 data rows, so the model has 100000 rows. They are
    // filled between BeginUpdate and EndUpdate.
    g.SetRowCount(100001);
    for (int r = 1; r <= 100000; ++r)
        g.SetRow(r, {QString::number(r), QStringLiteral("x")});
    g.EndUpdate();
    EXPECT_EQ(g.model()->rowCount(), 100000);
    EXPECT_EQ(g.Cells(0, 100000), QStringLiteral("100000"));
    // After the batch the current and top rows are both still 1.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    g.SelectRow(5000);
    // SetTopRow scrolls row 5000 to the top while the selection made just before stays on it.
    g.SetTopRow(5000);
    EXPECT_EQ(g.TopRow(), 5000);
    EXPECT_EQ(g.Row(), 5000);
}

} // namespace

namespace {

// The header texts are drawn a second time, bold, in the overdraw colour.
TEST(StringGrid, HeaderOverdrawInItsColour)
{
    TStringGrid g(nullptr, "g", QString(), 2, 3, 1);
    g.SetCells(0, 0, QStringLiteral("№"));
    g.SetCells(1, 0, QStringLiteral("Наименование:"));
    g.resize(300, 120);
    // Grabs the header as drawn and counts strongly blue pixels: blue above 200, with red and
    // green below 80.
    auto blueIn = [&g] {
        const QImage image = g.horizontalHeader()->grab().toImage();
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
            }
        return blue;
    };
    EXPECT_EQ(blueIn(), 0);
    // More than 20 such pixels show that the overdraw is drawn. An invalid QColor turns it off
    // again, and the count returns to 0.
    g.SetHeaderOverdraw(QColor(0, 0, 255));
    EXPECT_GT(blueIn(), 20);
    g.SetHeaderOverdraw(QColor());
    EXPECT_EQ(blueIn(), 0);
}

} // namespace
