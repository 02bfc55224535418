// The revenue of each register and day, its CSV lines and tooltip, and the statistics
// windows' CSV lines.
#include "DbfFixture.h"
#include "Revenue.h"
#include "StatisticsCsv.h"

#include <gtest/gtest.h>

namespace rv = xr::views;

namespace {
// Records are numbered from 1 in order. Missing fields become empty strings through
// QStringList::value.
std::vector<xr::services::CashBookEntry> book(const QList<QStringList> &records)
{
    std::vector<xr::services::CashBookEntry> out;
    int recNo = 0;
    for (const QStringList &r : records) {
        std::array<QString, 9> f;
        for (int i = 0; i < 9; ++i)
            f[size_t(i)] = r.value(i);
        out.push_back(xr::services::EntryOf(++recNo, f));
    }
    return out;
}
// kkm, date, revenue
QStringList e(const QString &kkm, const QString &date, const QString &revenue)
{
    // Every field but the register, date and revenue (the eighth field) is fixed.
    return {kkm, date, "21:00:00", "1", "0", "0", "0", revenue, "0"};
}
} // namespace

TEST(Revenue, SumsPerRegisterAndDayInKopecks)
{
    // Worked sums: ККМ 2 on 02.12 is 100,5 + 0,5 = 10100 kopecks. ККМ 1 on 04.12 is 10000 × 0,10 =
    // 100000 kopecks. ККМ 10 gives 700.
    QList<QStringList> records = {
        e("ККМ 2", "02.12.2006", "100,5"), e("ККМ 1", "02.12.2006", "0,25"), e("ККМ 2", "02.12.2006", "0,5"),
        e("ККМ 10", "04.12.2006", "7"),    e("ККМ 1", "05.12.2006", "99"),   // after the period
        e("ККМ 1", "03.12.2006", "12a"),   e("ККМ 1", "03.12.2006", "1,2,3"), // no amounts
        e("ККМ 3", "2006-12-03", "5"),     // unreadable date
        e("ККМ 4", "30.11.2006", "8"),     // a register without entries in the period
    };
    for (int i = 0; i < 10000; ++i)
        records << e("ККМ 1", "04.12.2006", "0,10");
    const rv::Revenue r = rv::RevenueByDay(book(records), QDate(2006, 12, 1), QDate(2006, 12, 4));
    // Registers are ordered by number, so ККМ 10 comes last. ККМ 3 and ККМ 4 are listed although
    // nothing of theirs is summed in the period.
    EXPECT_EQ(r.registers, (QStringList{"ККМ 1", "ККМ 2", "ККМ 3", "ККМ 4", "ККМ 10"}));
    ASSERT_EQ(r.days.size(), 4u);
    EXPECT_EQ(r.days.front(), QDate(2006, 12, 1));
    // kopecks is indexed by register, then by day of the period.
    const std::vector<std::vector<qint64>> expected = {
        {0, 25, 0, 100000}, {0, 10100, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 700}};
    EXPECT_EQ(r.kopecks, expected);
    // Entries counts the six records dated inside the period, including the two whose revenue is
    // not an amount. Records dated before or after the period, or with an unreadable date, are not
    // counted.
    EXPECT_EQ(r.entries, 10000 + 6);
    EXPECT_EQ(r.badDates, 1);
    EXPECT_EQ(r.notAmounts, 2);
    EXPECT_TRUE(r.hasData());
    EXPECT_EQ(rv::RevenueNotes(r), (QStringList{"Пропущено записей с неверной датой: 1",
                                                "Выручка не является суммой и не учтена: 2"}));
    // Amounts are written in rubles with a comma and no trailing zeros: 10100 becomes "101", 25
    // becomes "0,25" and 100000 becomes "1000".
    EXPECT_EQ(rv::RevenueCsvLines(r), (QList<QStringList>{{"Дата", "ККМ 1", "ККМ 2", "ККМ 3", "ККМ 4", "ККМ 10"},
                                                          {"01.12.2006", "0", "0", "0", "0", "0"},
                                                          {"02.12.2006", "0,25", "101", "0", "0", "0"},
                                                          {"03.12.2006", "0", "0", "0", "0", "0"},
                                                          {"04.12.2006", "1000", "0", "0", "0", "7"}}));
}

TEST(Revenue, EmptyReversedAndTooLongPeriods)
{
    const auto all = book({e("ККМ 1", "02.12.2006", "1")});
    const struct {
        QDate from, to;
        size_t days;
        bool data;
        bool tooLong;
    } cases[] = {
        {QDate(2006, 12, 2), QDate(2006, 12, 2), 1, true, false},
        {QDate(2007, 1, 1), QDate(2007, 1, 30), 30, false, false},
        {QDate(2006, 12, 3), QDate(2006, 12, 1), 0, false, false},
        {QDate(2005, 1, 1), QDate(2006, 12, 31), 730, true, false},
        {QDate(2005, 1, 1), QDate(2007, 1, 1), 731, true, false},
        {QDate(2005, 1, 1), QDate(2007, 1, 2), 732, true, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(!rv::RevenuePeriodProblem(c.from, c.to).isEmpty(), c.tooLong) << c.days;
        if (c.tooLong)
            continue;
        const rv::Revenue r = rv::RevenueByDay(all, c.from, c.to);
        EXPECT_EQ(r.days.size(), c.days);
        EXPECT_EQ(r.hasData(), c.data) << c.days;
        // There is one CSV line per day plus the header.
        EXPECT_EQ(rv::RevenueCsvLines(r).size(), qsizetype(c.days + 1));
    }
}

TEST(Revenue, TooltipAndFileNames)
{
    // 123456789 kopecks is written with space-grouped rubles and a comma before the kopecks; zero
    // is written as "0,00".
    EXPECT_EQ(rv::RevenueTooltip("ККМ 2", QDate(2006, 12, 5), 123456789), "ККМ 2, 05.12.2006: 1 234 567,89 руб.");
    EXPECT_EQ(rv::RevenueTooltip("ККМ 1", QDate(2006, 12, 5), 0), "ККМ 1, 05.12.2006: 0,00 руб.");
    EXPECT_EQ(rv::RevenueFileName(QDate(2006, 12, 1), QDate(2006, 12, 30), "csv"),
              "Выручка по кассам 01.12.2006-30.12.2006.csv");
    EXPECT_EQ(rv::StatisticsFileName(rv::ReportStatisticsName, QDate(2026, 3, 5)), "Статистика отчетов 05.03.2026.csv");
    EXPECT_EQ(rv::StatisticsFileName(rv::ReceiptStatisticsName, QDate(2026, 3, 5)),
              "Статистика поступлений 05.03.2026.csv");
}

// The register number is the grid's position plus 1. Rows whose cells are all empty, and empty
// grids, give no lines, while a row with any text is kept with its text as is.
TEST(StatisticsCsv, RegisterColumnFirstAndRowsWithText)
{
    const QStringList headers = {"№", "Дата", "Статус"};
    const QList<rv::GridRows> grids = {
        {{"42", "05.12.06", "Загружено"}, {"", "", ""}, {"7", "06.12.06", ""}},
        {},
        {{"", "", ""}},
        {{"", "06.12.06", ""}, {"a;b", "", "\"x\""}},
    };
    EXPECT_EQ(rv::StatisticsCsvLines(headers, grids), (QList<QStringList>{{"Касса", "№", "Дата", "Статус"},
                                                                          {"1", "42", "05.12.06", "Загружено"},
                                                                          {"1", "7", "06.12.06", ""},
                                                                          {"4", "", "06.12.06", ""},
                                                                          {"4", "a;b", "", "\"x\""}}));
}
