// The cash book report: which entries of a period, in which order, the subtotals and the
// total in exact kopecks, values that are no amount, unreadable dates, the heading, the
// file names and the CSV lines; read from a real table with damaged records.
#include "CashBookReport.h"
#include "DbfFixture.h"
#include "ExchangeContract.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cb = xr::cashbook;
using xr::services::CashBookEntry;
using RowKind = xr::services::ReportTable::RowKind;

namespace {

using Fields = std::array<QString, 9>;

// Records are numbered from 1 in list order, so the record number reflects file order, which the
// report uses to break ties.
std::vector<CashBookEntry> book(const QList<Fields> &records)
{
    std::vector<CashBookEntry> out;
    int recNo = 0;
    for (const Fields &f : records)
        out.push_back(xr::services::EntryOf(++recNo, f));
    return out;
}

// The revenue argument comes fifth but lands in the eighth field; the field order is register,
// date, time, report number, start amount, returns, collected, revenue, and a last field always
// "0".
Fields rec(const QString &kkm, const QString &date, const QString &time, const QString &no, const QString &revenue,
           const QString &returns = "0", const QString &collected = "0", const QString &start = "0")
{
    return {kkm, date, time, no, start, returns, collected, revenue, "0"};
}

// Each line as "kind|cell|cell|..." (E, S, T).
QStringList shown(const cb::Report &r)
{
    QStringList out;
    for (const cb::ReportLine &l : r.lines)
        out << QString(l.kind == RowKind::Entry ? "E" : l.kind == RowKind::Subtotal ? "S" : "T") + "|" + l.cells.join('|');
    return out;
}

// An empty register name selects all registers; the store name is fixed for the heading.
cb::ReportRequest period(const QDate &from, const QDate &to, const QString &kkm = {})
{
    return {from, to, kkm, "Магазин ХР"};
}

const QDate Dec1(2006, 12, 1), Dec31(2006, 12, 31);

} // namespace

// Registers sort by their number, so ККМ 10 comes after ККМ 2; entries sort by date, then by time
// value, so 9:05:00 precedes 21:15:00. Equal times keep record order: report 8, record 4, precedes
// report 7, record 6. Entry cells show the stored text, sums show two decimals: 0,10 + 0,30 + 0,20
// = 0,60, and the total revenue 0,60 + 300,50 + 10 = 311,10.
TEST(CashBookReport, OrderSubtotalsAndTotalOfAllRegisters)
{
    const auto all = book({
        rec("ККМ 10", "03.12.2006", "21:00:00", "5", "10"),
        rec("ККМ 2", "05.12.2006", "21:00:00", "2", "200,5", "1,5", "100", "1000"),
        rec("ККМ 2", "04.12.2006", "22:00:00", "1", "100"),
        rec("ККМ 1", "05.12.2006", "9:05:00", "8", "0,10"),
        rec("ККМ 1", "05.12.2006", "21:15:00", "9", "0,20"),
        rec("ККМ 1", "05.12.2006", "9:05:00", "7", "0,30"), // same time as recNo 4: file order
        rec("ККМ 1", "30.11.2006", "21:00:00", "6", "999"), // before the period
        rec("ККМ 1", "01.01.2007", "21:00:00", "10", "999"), // after it
    });
    const cb::Report r = cb::BuildReport(all, period(Dec1, Dec31));
    EXPECT_EQ(r.columns, (QStringList{"Касса", "Дата", "Время", "№ отчета", "Необнал. сумма на нач. смены",
                                      "Сумма возвратов", "Инкассация", "Выручка"}));
    EXPECT_EQ(shown(r), (QStringList{
                            "E|ККМ 1|05.12.2006|9:05:00|8|0|0|0|0,10",
                            "E|ККМ 1|05.12.2006|9:05:00|7|0|0|0|0,30",
                            "E|ККМ 1|05.12.2006|21:15:00|9|0|0|0|0,20",
                            "S|Итого ККМ 1||||0,00|0,00|0,00|0,60",
                            "E|ККМ 2|04.12.2006|22:00:00|1|0|0|0|100",
                            "E|ККМ 2|05.12.2006|21:00:00|2|1000|1,5|100|200,5",
                            "S|Итого ККМ 2||||1000,00|1,50|100,00|300,50",
                            "E|ККМ 10|03.12.2006|21:00:00|5|0|0|0|10",
                            "S|Итого ККМ 10||||0,00|0,00|0,00|10,00",
                            "T|Итого||||1000,00|1,50|100,00|311,10",
                        }));
    // Eight records, minus the two outside the period, give 6.
    EXPECT_EQ(r.entries, 6);
    EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join('|').toStdString();
    EXPECT_EQ(r.heading, (QStringList{"Кассовая книга", "Магазин ХР", "Касса: все кассы", "с 01.12.2006 по 31.12.2006"}));
}

TEST(CashBookReport, OneRegisterAndThePeriodBounds)
{
    const auto all = book({
        rec("ККМ 1", "01.12.2006", "21:00:00", "1", "1"),
        rec("ККМ 2", "02.12.2006", "21:00:00", "1", "2"),
        rec("ККМ 1", "03.12.2006", "21:00:00", "2", "3"),
        rec("ККМ 1", "04.12.2006", "21:00:00", "3", "4"),
    });
    // Both bounds are inclusive; an unknown register and a period that ends before it starts each
    // produce a note instead of lines.
    const struct {
        QDate from, to;
        const char *kkm;
        QStringList revenues; // of the entry lines
        const char *note;     // "" for none
    } cases[] = {
        {Dec1, QDate(2006, 12, 3), "ККМ 1", {"1", "3"}, ""},
        {QDate(2006, 12, 3), QDate(2006, 12, 3), "ККМ 1", {"3"}, ""},
        {Dec1, Dec31, "", {"1", "3", "4", "2"}, ""},
        {Dec1, Dec31, "ККМ 3", {}, "За период записей нет"},
        {QDate(2007, 1, 1), QDate(2007, 1, 31), "", {}, "За период записей нет"},
        {QDate(2006, 12, 4), QDate(2006, 12, 1), "", {}, "Начало периода позже его конца: записей нет"},
    };
    for (const auto &c : cases) {
        const cb::Report r = cb::BuildReport(all, period(c.from, c.to, QString::fromUtf8(c.kkm)));
        QStringList revenues;
        for (const cb::ReportLine &l : r.lines)
            if (l.kind == RowKind::Entry)
                revenues << l.cells.last();
        EXPECT_EQ(revenues, c.revenues) << c.kkm << " " << c.from.toString().toStdString();
        EXPECT_EQ(r.notes, *c.note ? QStringList{QString::fromUtf8(c.note)} : QStringList{}) << c.kkm;
        if (c.revenues.isEmpty()) {
            // An empty selection produces no subtotal or total lines at all.
            EXPECT_TRUE(r.lines.isEmpty()) << "no total lines in an empty report";
        }
        // The third heading line names the chosen register.
        if (*c.kkm) {
            EXPECT_EQ(r.heading[2], "Касса: " + QString::fromUtf8(c.kkm));
        }
    }
}

// Ten thousand additions of 0.1 in binary floating point drift away from 1000, so an exact 1000,00
// in every column shows the sums are kept in whole kopecks. That gives 10000 entry lines plus one
// subtotal and one total.
TEST(CashBookReport, TenThousandTimesTenKopecksIsExactly1000)
{
    QList<Fields> records;
    for (int i = 0; i < 10000; ++i)
        records << rec("ККМ 1", "05.12.2006", "21:00:00", QString::number(i), "0,10", "0,10", "0,10", "0,10");
    const cb::Report r = cb::BuildReport(book(records), period(Dec1, Dec31));
    ASSERT_EQ(r.lines.size(), 10002);
    EXPECT_EQ(r.lines.last().cells, (QStringList{"Итого", "", "", "", "1000,00", "1000,00", "1000,00", "1000,00"}));
}

// A value that is not an amount is shown with " *" and left out of the sums, while an empty value
// is shown blank without the mark. Records 5 to 8 have unreadable dates and are skipped. The
// unreadable time "утро" sorts after the day's readable times. Revenue is 1 + 1,25 = 2,25 and
// returns 5,00 come from record 2 alone.
TEST(CashBookReport, ValuesThatAreNoAmountAndDatesThatCannotBeRead)
{
    const QString hundred(100, QChar(u'9'));
    const QString longText = QString(99, QChar(u'Ж')) + "1";
    const auto all = book({
        rec("ККМ 1", "05.12.2006", "21:00:00", "1", "12a"),
        rec("ККМ 1", "05.12.2006", "21:00:01", "2", "1,2,3", "5"),
        rec("ККМ 1", "05.12.2006", "21:00:02", "3", hundred),  // too many digits to be an amount
        rec("ККМ 1", "05.12.2006", "21:00:03", "4", "", longText),
        rec("ККМ 1", "2006-12-05", "21:00:00", "5", "7"),       // another date form
        rec("ККМ 1", "5/12/2006", "21:00:00", "6", "7"),
        rec("ККМ 1", "", "21:00:00", "7", "7"),
        rec("ККМ 2", "31.02.2006", "21:00:00", "8", "7"),       // no such day
        rec("ККМ 1", "06.12.2006", "утро", "9", "1,25"),        // time unreadable: after that day's others
        rec("ККМ 1", "06.12.2006", "20:00:00", "10", "1"),
    });
    cb::Report r = cb::BuildReport(all, period(Dec1, Dec31));
    EXPECT_EQ(shown(r), (QStringList{
                            "E|ККМ 1|05.12.2006|21:00:00|1|0|0|0|12a *",
                            "E|ККМ 1|05.12.2006|21:00:01|2|0|5|0|1,2,3 *",
                            "E|ККМ 1|05.12.2006|21:00:02|3|0|0|0|" + hundred + " *",
                            "E|ККМ 1|05.12.2006|21:00:03|4|0|" + longText + " *|0|",
                            "E|ККМ 1|06.12.2006|20:00:00|10|0|0|0|1",
                            "E|ККМ 1|06.12.2006|утро|9|0|0|0|1,25",
                            "S|Итого ККМ 1||||0,00|5,00|0,00|2,25",
                            "T|Итого||||0,00|5,00|0,00|2,25",
                        }));
    // Records 5, 6, 7 and 8 across both registers, counted while no register is chosen.
    EXPECT_EQ(r.badDates, 4);
    EXPECT_EQ(r.notes, (QStringList{"* значение не является суммой и не вошло в итоги",
                                    "Пропущено записей с неверной датой: 4"}));
    // The CSV keeps the values as stored, unmarked.
    const auto csv = cb::ReportCsvLines(r);
    ASSERT_EQ(csv.size(), 7);
    EXPECT_EQ(csv[0], r.columns);
    EXPECT_EQ(csv[1], (QStringList{"ККМ 1", "05.12.2006", "21:00:00", "1", "0", "0", "0", "12a"}));
    // Row 4 is the fourth entry; its returns cell holds the long text without the " *" mark.
    EXPECT_EQ(csv[4][5], longText);

    // Only the chosen register's unreadable dates count.
    r = cb::BuildReport(all, period(Dec1, Dec31, "ККМ 2"));
    // Only record 8 belongs to ККМ 2; the no-entries note comes before the bad-date note.
    EXPECT_EQ(r.badDates, 1);
    EXPECT_EQ(r.notes, (QStringList{"За период записей нет", "Пропущено записей с неверной датой: 1"}));
}

// XR_SHORT_DATE decides which stored form can be read: here the ISO date is read and the dotted
// one counts as bad, yet the heading keeps day.month.year.
TEST(CashBookReport, RegionalDatesAsTheWindowWritesThem)
{
    dbftest::EnvGuard format("XR_SHORT_DATE", "yyyy-MM-dd");
    const auto all = book({rec("ККМ 1", "2006-12-05", "21:00:00", "1", "5"), rec("ККМ 1", "05.12.2006", "21:00:00", "2", "6")});
    const cb::Report r = cb::BuildReport(all, period(Dec1, Dec31));
    EXPECT_EQ(r.entries, 1);
    EXPECT_EQ(r.badDates, 1);
    EXPECT_EQ(r.heading[3], "с 01.12.2006 по 31.12.2006");
}

// File names use the dotted dates and the given extension. The store name comes from entry 1 of
// Mag only, with its FtpDir added in parentheses when set.
TEST(CashBookReport, NamesStoreAndPaper)
{
    EXPECT_EQ(cb::ReportFileName(Dec1, QDate(2006, 12, 5), "pdf"), "Кассовая книга 01.12.2006-05.12.2006.pdf");
    EXPECT_EQ(cb::ReportFileName(Dec1, Dec31, "csv"), "Кассовая книга 01.12.2006-31.12.2006.csv");

    TSettings s;
    for (int n = 1; n <= 5; ++n)
        s.Mag[size_t(n)].Name = QString("Магазин %1").arg(n);
    EXPECT_EQ(cb::StoreName(s), "Магазин 1");
    s.Mag[3].FtpDir = "store3";
    EXPECT_EQ(cb::StoreName(s), "Магазин 1") << "the store of the console is entry 1";
    s.Mag[1].FtpDir = "store1";
    EXPECT_EQ(cb::StoreName(s), "Магазин 1 (store1)");

    const auto all = book({rec("ККМ 1", "05.12.2006", "21:00:00", "1", "5")});
    // The third argument is a reading error, which becomes a paper note that the cash book was
    // read incompletely; the three rows are the entry, its subtotal and the total.
    const auto paper = cb::ReportPaper(cb::BuildReport(all, period(Dec1, Dec31), "Чтение записи: ошибка"));
    EXPECT_EQ(paper.columns.size(), paper.widths.size());
    EXPECT_EQ(paper.rows.size(), 3);
    EXPECT_EQ(paper.rows[1].kind, RowKind::Subtotal);
    EXPECT_EQ(paper.notes, QStringList{"Кассовая книга прочитана не полностью: Чтение записи: ошибка"});
}

// Builds a table on disk with nine 100-character fields, each record a space flag plus the fields.
// The second record is 900 control bytes: it is still read but has no readable date. Then the
// record count is raised to 4 while only half of a fourth record is appended. Reading must stop
// without error at three entries, and the sum is 10 + 20 = 30,00.
TEST(CashBookReport, ReadFromATableWithDamagedRecords)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkdir("base");
    std::vector<dbftest::RawField> fields;
    for (const char *name : xr::exchange::kassbook::FieldNames)
        fields.push_back({name, 'C', 100});
    // One record: a leading space flag, then each value padded or cut to exactly 100 bytes.
    auto record = [](const QStringList &values) {
        QByteArray r(" ");
        for (const QString &v : values)
            r += v.toLatin1().leftJustified(100, ' ', true);
        return r;
    };
    QByteArray garbage(" ");
    for (int i = 0; i < 900; ++i)
        garbage += char(i % 32); // control bytes throughout, nothing readable
    QByteArray file = dbftest::rawTable(fields, {record({"KKM", "05.12.2006", "21:00:00", "1", "0", "0", "0", "10", "0"}),
                                                 garbage,
                                                 record({"KKM", "06.12.2006", "21:00:00", "2", "0", "0", "0", "20", "0"})});
    // The header promises a fourth record of which the file holds only half.
    dbftest::put32(file, 4, 4);
    file.chop(1);
    file += record({"KKM", "07.12.2006"}).left(450);
    ASSERT_TRUE(dbftest::writeAll("base/kassbook.dbf", file));
    TDBF dbf("t");
    const auto read = xr::services::ReadCashBook(dbf);
    // Restored right after reading, so an early return from a failed ASSERT below cannot leave the
    // current folder changed.
    QDir::setCurrent(old);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.entries.size(), 3u) << "the cut record is not there";
    const cb::Report r = cb::BuildReport(read.entries, period(Dec1, Dec31), read.error);
    EXPECT_EQ(r.entries, 2);
    EXPECT_EQ(r.badDates, 1);
    EXPECT_EQ(r.lines.last().cells.last(), "30,00");
    EXPECT_EQ(r.notes, QStringList{"Пропущено записей с неверной датой: 1"});
}
