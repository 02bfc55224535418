// Report and receipt statistics: the number, register and status rules, the growth of
// the grids and the four register passes over real tables.
#include "Statistics.h"
#include "ViewTables.h"

#include <gtest/gtest.h>

using namespace xr::views;

namespace {

// The empty optional, expected wherever a rule yields no number or no status.
const std::optional<QString> none;
// Decodes from UTF-8 so the Cyrillic expectations compare equal to the QStrings the rules return.
std::optional<QString> text(const char *s) { return QString::fromUtf8(s); }

// Leading zeros are dropped from the digits read, so "0042" gives "42" and "0000" gives "0".
// Registers 1 to 3 and receipts read characters 5..8, while register 4 reads 3..8. One non-digit
// in that span, or a span that runs past the end, gives no number.
TEST(StatisticsRules, NumberInsideAnIdentifier)
{
    const struct {
        const char *id;
        // This also picks the rule: 0 calls ReceiptNumber, and 1..4 call ReportNumber with that
        // register.
        int kassa; // 0: a receipt
        std::optional<QString> number;
    } cases[] = {
        {"12340042", 2, text("42")},
        {"12340042 and more", 1, text("42")},
        {"12000000", 3, text("0")},
        {"1234004A", 1, none},   // a letter among characters 5..8
        {"1234 042", 1, none},   // a blank is no digit
        {"123400", 1, none},     // characters 7 and 8 missing
        {"1234", 1, none},       // shorter than 5 characters
        {"", 1, none},
        {"14000042", 4, text("42")},     // register 4: characters 3..8
        {"14AB0042", 4, none},           // ... and those must all be digits
        {"14AB0042", 1, text("42")},     // the others read 5..8 only
        {"14123456", 4, text("123456")},
        {"ПОСТ0107", 0, text("107")},
        {"ПОСТ01О7", 0, none},           // a Cyrillic О is no digit
        {"П", 0, none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(c.kassa ? ReportNumber(id, c.kassa) : ReceiptNumber(id), c.number);
    }
}

// Only the second character decides, and only an ASCII 1..4 there counts. "X4" gives 4 whatever
// its first character is, while "15000001", "10000001", a blank or a one-character id give 0.
TEST(StatisticsRules, RegisterOfAReport)
{
    const struct {
        const char *id;
        int kassa;
    } cases[] = {{"11000001", 1}, {"X4", 4}, {"01", 1}, {"15000001", 0}, {"10000001", 0},
                 {"1 000001", 0}, {"1", 0},  {"", 0},   {"1١", 0}}; // an Arabic-Indic one is not "1"
    for (const auto &c : cases)
        EXPECT_EQ(ReportRegister(QString::fromUtf8(c.id)), c.kassa) << c.id;
}

// Report status "1" and receipt statuses "2" and "3" are the only values with text. Every other
// value, "11" and the empty string included, gives none.
TEST(StatisticsRules, StatusesAndGridGrowth)
{
    const struct {
        const char *value;
        std::optional<QString> report, receipt;
    } statuses[] = {
        {"1", text("Отправлен"), none}, {"2", none, text("Загружено")}, {"3", none, text("Загружено")},
        {"0", none, none},             {"", none, none},                {"11", none, none},
        {"23", none, none},            {"4", none, none},
    };
    for (const auto &s : statuses) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(ReportStatus(QString::fromUtf8(s.value)), s.report);
        EXPECT_EQ(ReceiptStatus(QString::fromUtf8(s.value)), s.receipt);
    }
    // Fewer than 20 matches leave the grid's row count alone. From 20 on it is the matches plus
    // one header row, so 20 gives 21.
    const struct {
        int matches;
        std::optional<int> rows;
    } growth[] = {{0, std::nullopt}, {3, std::nullopt}, {19, std::nullopt}, {20, 21}, {25, 26}, {10000, 10001}};
    for (const auto &g : growth)
        EXPECT_EQ(ReportGridRows(g.matches), g.rows) << g.matches;
}

// The cells of one grid row as a load writes them; "-" for a cell it leaves alone.
QStringList shown(const std::vector<StatCell> &row)
{
    QStringList out;
    for (const StatCell &c : row)
        out << (c ? *c : QStringLiteral("-"));
    return out;
}

class StatisticsLoad : public viewtest::InStore {};

TEST_F(StatisticsLoad, ReportPassesPerRegister)
{
    viewtest::Rows rows;
    // Reports 11000001..11000025, with the number zero-padded to six digits; only the third one is
    // sent.
    for (int i = 1; i <= 25; ++i)
        rows << QStringList{QStringLiteral("11%1").arg(i, 6, 10, QLatin1Char('0')), "01.02.07", i == 3 ? "1" : "0"};
    // The inserts put other registers' rows between register 1's first and second reports. Each
    // pass still numbers its own rows in table order.
    rows.insert(1, {"12000042", "05.12.06", "1"});
    // Register 2, but with letters in characters 5..8 and an empty status: both of those cells
    // stay unwritten and show as "-".
    rows.insert(2, {"1200XX42", "06.12.06", ""});
    rows.insert(3, {"1", "07.12.06", "1"});       // no register
    rows.insert(4, {"15000001", "07.12.06", "1"}); // register 5: in no grid
    rows << QStringList{"12000043", "08.12.06", "1"} << QStringList{"14000044", "09.12.06", "1"};
    viewtest::WriteUpload(rows);

    TDBF dbf;
    // One GridFill per register, with index 0 for register 1.
    const StatisticsFill fill = LoadReportStatistics(dbf);
    EXPECT_FALSE(dbf.Active()) << "the table is closed again";

    EXPECT_EQ(fill[0].rowCount, 26) << "25 reports: one row each";
    ASSERT_EQ(fill[0].rows.size(), 25u);
    // The cells are the running row number, the report number, the date and the status. Status "0"
    // leaves the status cell unwritten.
    EXPECT_EQ(shown(fill[0].rows[0]), (QStringList{"1", "1", "01.02.07", "-"}));
    EXPECT_EQ(shown(fill[0].rows[2]), (QStringList{"3", "3", "01.02.07", "Отправлен"}));
    EXPECT_EQ(shown(fill[0].rows[24]), (QStringList{"25", "25", "01.02.07", "-"}));

    EXPECT_EQ(fill[1].rowCount, std::nullopt) << "3 reports: the grid keeps its 20 rows";
    ASSERT_EQ(fill[1].rows.size(), 3u);
    EXPECT_EQ(shown(fill[1].rows[0]), (QStringList{"1", "42", "05.12.06", "Отправлен"}));
    // An unreadable number still takes the next running number, 2.
    EXPECT_EQ(shown(fill[1].rows[1]), (QStringList{"2", "-", "06.12.06", "-"}));
    EXPECT_EQ(shown(fill[1].rows[2]), (QStringList{"3", "43", "08.12.06", "Отправлен"}));

    EXPECT_TRUE(fill[2].rows.empty());
    ASSERT_EQ(fill[3].rows.size(), 1u);
    EXPECT_EQ(shown(fill[3].rows[0]), (QStringList{"1", "44", "09.12.06", "Отправлен"})) << "characters 3..8";
}

// 20 is the smallest count that grows a grid: 21 rows, with all 20 data rows filled.
TEST_F(StatisticsLoad, ExactlyTwentyReportsAllShow)
{
    viewtest::Rows rows;
    for (int i = 1; i <= 20; ++i)
        rows << QStringList{QStringLiteral("13%1").arg(i, 6, 10, QLatin1Char('0')), "01.02.07", "1"};
    viewtest::WriteUpload(rows);
    TDBF dbf;
    const StatisticsFill fill = LoadReportStatistics(dbf);
    EXPECT_EQ(fill[2].rowCount, 21);
    EXPECT_EQ(fill[2].rows.size(), 20u);
}

TEST_F(StatisticsLoad, ReceiptsInEveryGridWithTheRegistersOwnState)
{
    // Fields 3..6 hold the states for registers 1..4, and "2" and "3" read as loaded. So the first
    // receipt is loaded in registers 1 and 2, and the third only in register 4.
    viewtest::WriteDownload({{"ПОСТ0042", "05.12.06", "2", "3", "1", ""},
                             {"ПОСТ00X1", "06.12.06", "", "1", "3", "2"},
                             {"ПОСТ0107", "07.12.06", "", "", "", "3"}});
    TDBF dbf;
    const StatisticsFill fill = LoadReceiptStatistics(dbf);
    EXPECT_FALSE(dbf.Active());
    const QStringList expected[4][3] = {
        {{"42", "05.12.06", "Загружено"}, {"-", "06.12.06", "-"}, {"107", "07.12.06", "-"}},
        {{"42", "05.12.06", "Загружено"}, {"-", "06.12.06", "-"}, {"107", "07.12.06", "-"}},
        {{"42", "05.12.06", "-"}, {"-", "06.12.06", "Загружено"}, {"107", "07.12.06", "-"}},
        {{"42", "05.12.06", "-"}, {"-", "06.12.06", "Загружено"}, {"107", "07.12.06", "Загружено"}},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        // Unlike report grids, receipt grids always get one row per receipt plus a header, here 3
        // + 1.
        EXPECT_EQ(fill[size_t(k)].rowCount, 4) << "one row per receipt, shrinking or growing";
        ASSERT_EQ(fill[size_t(k)].rows.size(), 3u);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(shown(fill[size_t(k)].rows[size_t(r)]), expected[k][r]);
    }
}

// Missing, empty and too-narrow tables: nothing, or the rows up to the error; never an
// exception, and the table is closed again.
TEST_F(StatisticsLoad, BadTablesFillWhatTheyCan)
{
    TDBF dbf;
    // No tables have been written yet, so both loads leave every grid's row count and rows
    // untouched.
    for (const StatisticsFill &fill : {LoadReportStatistics(dbf), LoadReceiptStatistics(dbf)}) {
        for (const GridFill &g : fill) {
            EXPECT_EQ(g.rowCount, std::nullopt) << "missing table";
            EXPECT_TRUE(g.rows.empty());
        }
    }

    viewtest::WriteUpload({});
    viewtest::WriteDownload({});
    for (const StatisticsFill &fill : {LoadReportStatistics(dbf), LoadReceiptStatistics(dbf)})
        for (const GridFill &g : fill)
            EXPECT_TRUE(!g.rowCount && g.rows.empty()) << "empty table: the grids keep their rows";

    // Two fields only: each pass ends at its first row, before the status.
    dbftest::WriteTextTable(QStringLiteral("base\\upload.dbf"), 2,
                            {{"11000001", "a"}, {"12000002", "b"}, {"11000003", "c"}});
    // Register 1's pass stops at its first row after the number and date. Register 2's pass still
    // reads "12000002" from the second row.
    StatisticsFill fill = LoadReportStatistics(dbf);
    EXPECT_FALSE(dbf.Active());
    ASSERT_EQ(fill[0].rows.size(), 1u);
    EXPECT_EQ(shown(fill[0].rows[0]), (QStringList{"1", "1", "a"}));
    ASSERT_EQ(fill[1].rows.size(), 1u) << "the next pass still runs";
    EXPECT_EQ(shown(fill[1].rows[0]), (QStringList{"1", "2", "b"}));

    // Four fields: registers 1 and 2 are read, 3 and 4 end at once.
    dbftest::WriteTextTable(QStringLiteral("base\\download.dbf"), 4, {{"ПОСТ0001", "d", "2", "3"}});
    fill = LoadReceiptStatistics(dbf);
    EXPECT_FALSE(dbf.Active());
    EXPECT_EQ(shown(fill[1].rows[0]), (QStringList{"1", "d", "Загружено"}));
    // Grid 3 is still sized for one receipt, although its pass writes only the number and date
    // before failing at the fifth field.
    EXPECT_EQ(fill[2].rowCount, 2);
    EXPECT_EQ(shown(fill[2].rows[0]), (QStringList{"1", "d"}));
}

} // namespace
