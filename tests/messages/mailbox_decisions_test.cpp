// Mailbox decisions: list row cells, package numbers, read-flag rules, and the list
// search shared with the orders list.
#include "DbfFixture.h"
#include "GridSearch.h"
#include "Mailbox.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace xr::mailbox;

// The number is characters six to ten of the name, which must all be digits, with leading zeros
// dropped: "messg00042.zip" gives "42" and "messg00000.zip" gives "0". The first five characters
// are not checked, so "xxxxx00310.zip" still gives "310". A space, sign, dot or letter among the
// five, or a name too short to have them, gives an empty string. For example, "messg0042.zip" has
// "0042." there.
TEST(MailboxDecisions, PackageNumberFromCharactersSixToTen)
{
    const struct {
        const char *name, *shown;
    } cases[] = {
        {"messg00042.zip", "42"}, {"messg00000.zip", "0"},   {"messg99999.zip", "99999"}, {"messg10000.zip", "10000"},
        {"MESSG00007.ZIP", "7"},  {"xxxxx00310.zip", "310"}, {"messg0042.zip", ""},       {"messg0004a.zip", ""},
        {"messg 0042.zip", ""},   {"messg", ""},             {"", ""},                    {"messg-0042.zip", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PackageNumberText(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

TEST(MailboxDecisions, RowCellsFromTheFieldsByPosition)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("mail_down.dbf");
    // Five text fields per record; the fourth record's name is too short to hold a package number.
    dbftest::WriteTextTable(table, 5,
                            {{"messg00042.zip", "05.12.2006 21:15:03", "График работы", "0", "0"},
                             {"messg00043.zip", "06.12.2006 9:00:00", "План продаж", "1", "1"},
                             {"messg00044.zip", "", "Тема", "2", "x"},
                             {"bad name", "", "", "", ""}});
    TDBF t;
    t.SetTableName(table);
    t.Open();
    // Cells come from fields by position. The row number comes first, then field 3 (subject), the
    // package number from field 1, and field 2 (date). Field 4 gives read and field 5 gives
    // attachment, where only the exact value "0" maps to "Нет".
    const QStringList expected[] = {
        {"1", "График работы", "42", "05.12.2006 21:15:03", "Нет", "Нет"},
        {"2", "План продаж", "43", "06.12.2006 9:00:00", "Да", "Есть"},
        {"3", "Тема", "44", "", "Да", "Есть"}, // any flag other than "0" is read / has an attachment
        {"4", "", "", "", "Да", "Есть"},       // empty flags are not "0" either
    };
    for (int n = 1; n <= 4; ++n) {
        t.GoToRecord(n);
        EXPECT_EQ(RowCells(n, t), expected[n - 1]) << n;
    }
    t.Close();
    // The header is fixed and does not depend on the table.
    EXPECT_EQ(HeaderCells(), (QStringList{"№", "Тема:", "№ П.", "Дата:", "Прочитан:", "Вложение:"}));
}

// Showing marks a message read only when the attachment cell is exactly "Нет" and the flag is
// exactly "0". Viewing marks it read whenever the flag is "0", whatever the attachment cell says.
TEST(MailboxDecisions, ReadFlagRules)
{
    const struct {
        const char *attachment, *flag;
        bool whenShown, whenViewed;
    } cases[] = {
        {"Нет", "0", true, true},    // plain unread message: read once its text is shown
        {"Есть", "0", false, true},  // with attachment: only viewing it marks it read
        {"Нет", "1", false, false},  // already read
        {"Есть", "1", false, false},
        {"Нет", "2", false, false},  // any value other than "0" counts as read
        {"Нет", "", false, false},
        {"", "0", false, true},      // a row without cells is not a plain message
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attachment) + "/" + c.flag);
        EXPECT_EQ(MarksReadWhenShown(QString::fromUtf8(c.attachment), QString::fromUtf8(c.flag)), c.whenShown);
        EXPECT_EQ(MarksReadWhenViewed(QString::fromUtf8(c.flag)), c.whenViewed);
    }
}

TEST(MailboxDecisions, NoteUnderABodyThatIsNotShownWhole)
{
    const struct {
        bool cut, tooLarge;
        const char *note;
    } cases[] = {
        {false, false, ""},
        {true, false, "Сообщение показано не полностью."},
        {false, true, "Сообщение показано не полностью."},
        {true, true, "Сообщение показано не полностью."},
    };
    // The note appears when either the body was cut or it was too large to unpack; the text is the
    // same in both cases.
    for (const auto &c : cases)
        EXPECT_EQ(BodyNote(c.cut, c.tooLarge), QString::fromUtf8(c.note)) << c.cut << c.tooLarge;
}

// Only record 2 is marked. Its field 4 goes from "0" to "1", while field 5 and all of record 1
// stay as written.
TEST(MailboxDecisions, MarkReadWritesOneInFieldFourOnly)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("mail_down.dbf");
    dbftest::WriteTextTable(table, 5, {{"messg00001.zip", "d", "s", "0", "0"}, {"messg00002.zip", "d", "s", "0", "1"}});
    TDBF t;
    t.SetTableName(table);
    t.Open();
    t.GoToRecord(2);
    MarkRead(t);
    t.Close();
    EXPECT_EQ(dbftest::ReadTable(table), (dbftest::Rows{{"messg00001.zip", "d", "s", "0", "0"},
                                                        {"messg00002.zip", "d", "s", "1", "1"}}));
}

// ---- List search ------------------------------------------------------------

using xr::search::Direction;

// A grid of rows; row 0 the header, column 0 the number column.
struct Grid {
    std::vector<QStringList> rows;
    // Returns an empty string for any cell outside the rows, so a search may probe past the end
    // without a bounds error.
    QString cell(int c, int r) const { return r < int(rows.size()) && c < rows[r].size() ? rows[r][c] : QString(); }
};

// Here columns 1 and 2 are searched, as the match in column 2 of row 7 and the ignored "Z5" in
// column 0 show. The search does not stop at the first match: going down from row 1 it passes row
// 3 and returns 7, the last match before the end. Going up, it returns the topmost match. The
// starting row is never tested, and 0 means nothing was found.
TEST(ListSearch, WalksToTheEndAndKeepsTheFarthestMatch)
{
    // Rows 3 and 7 hold "План"; "Z5" stands only in the number column, never searched.
    Grid g{{{"№", "Тема:", "№ П."},
            {"1", "График", "1"},
            {"2", "Санитарный день", "2"},
            {"3", "План продаж", "3"},
            {"4", "Сверка", "4"},
            {"Z5", "Акция", "5"},
            {"6", "Цены", "6"},
            {"7", "Отчёт", "План"},
            {"8", "план", "8"},
            {"", "", ""}}};
    const auto cell = [&](int c, int r) { return g.cell(c, r); };
    const int rows = int(g.rows.size());
    const struct {
        const char *name;
        int from;
        Direction d;
        const char *text;
        int selected;
    } cases[] = {
        {"down from row 1 ends on the bottommost match", 1, Direction::Down, "План", 7},
        {"down from the last match finds nothing more", 7, Direction::Down, "План", 0},
        {"down from between the matches", 4, Direction::Down, "План", 7},
        {"up from the bottom ends on the topmost match", 9, Direction::Up, "План", 3},
        {"up from row 7 does not test row 7 itself", 7, Direction::Up, "План", 3},
        {"up from row 3 finds nothing above it", 3, Direction::Up, "План", 0},
        {"case-sensitive", 1, Direction::Down, "план", 8},
        {"substring of a cell", 1, Direction::Down, "итарн", 2},
        {"empty text matches nothing", 1, Direction::Down, "", 0},
        {"no match", 1, Direction::Down, "Склад", 0},
        {"the number column is not searched", 1, Direction::Down, "Z5", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xr::search::FindRow(cell, rows, 1, 2, c.from, c.d, QString::fromUtf8(c.text)), c.selected) << c.name;
}

// The grid-side steps: the match becomes the selection and the top row; no match moves nothing.
TEST(ListSearch, SearchGridSelectsAndScrollsOnlyOnAMatch)
{
    // The fake provides the grid members SearchGrid uses and counts SelectRow calls, so the test
    // can prove nothing was selected when there was no match.
    struct FakeGrid {
        Grid g;
        int row = 1, top = 1, selects = 0;
        QString Cells(int c, int r) const { return g.cell(c, r); }
        int RowCount() const { return int(g.rows.size()); }
        int Row() const { return row; }
        void SelectRow(int r) { row = r, ++selects; }
        void SetTopRow(int r) { top = r; }
    } grid{{{{"№", "a"}, {"1", "x"}, {"2", "y"}, {"3", "x"}}}};
    // Starting from row 1, "x" is found only in row 3, which becomes both the selected row and the
    // top row. The repeated search starts from row 3, finds nothing below it, returns 0 and leaves
    // the row, the top row and the select count as they were.
    EXPECT_EQ(xr::search::SearchGrid(grid, 1, 1, Direction::Down, "x"), 3);
    EXPECT_EQ(grid.row, 3);
    EXPECT_EQ(grid.top, 3);
    EXPECT_EQ(xr::search::SearchGrid(grid, 1, 1, Direction::Down, "x"), 0);
    EXPECT_EQ(grid.row, 3);
    EXPECT_EQ(grid.selects, 1);
}

} // namespace
