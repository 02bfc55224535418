// Cash book: register entries, list lines, checks of a new entry with the running
// amount, the lookup across interleaved registers and the record of nine fields.
#include "CashBook.h"
#include "DbfFixture.h"
#include "ExchangeContract.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cb = xr::cashbook;

namespace {

// The register count is clamped to the range 1..9. Any count below 1 yields the single entry "ККМ
// 1", and any count above 9 yields nine entries. The lower and upper values of int are checked so
// that the clamping has no overflow edge.
TEST(CashBook, RegisterEntriesAndListLine)
{
    EXPECT_EQ(cb::RegisterEntries(3), (QStringList{"ККМ 1", "ККМ 2", "ККМ 3"}));
    EXPECT_EQ(cb::RegisterEntries(1), QStringList{"ККМ 1"});
    EXPECT_EQ(cb::RegisterEntries(0), QStringList{"ККМ 1"}) << "a store has at least one register";
    // This is INT_MIN, written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. It must clamp up to one register, as zero does.
    EXPECT_EQ(cb::RegisterEntries(-2147483647 - 1), QStringList{"ККМ 1"});
    const QStringList nine{"ККМ 1", "ККМ 2", "ККМ 3", "ККМ 4", "ККМ 5", "ККМ 6", "ККМ 7", "ККМ 8", "ККМ 9"};
    // Every count from 9 up to INT_MAX gives the same nine entries.
    for (int npos : {9, 10, 1000000000, 2147483647})
        EXPECT_EQ(cb::RegisterEntries(npos), nine) << npos << ": registers are numbered up to pos09";
    // ListLine copies each value as given, such as the comma in "1234,50". It places four blanks
    // after the register, one between date and time, and four before "смена" and before "Выручка".
    EXPECT_EQ(cb::ListLine("R", "05.12.2006", "21:15:00", "12", "1234,50"),
              "R    05.12.2006 21:15:00    смена 12    Выручка - 1234,50");
}

// Builds a complete, valid entry for 5 Dec 2006, 21:15:00, so that each case overrides only the
// field it tests. The parameters put revenue first, but the braces follow Entry's own order:
// register, date, time, number, start, returns, collected, revenue.
cb::Entry entry(const QString &revenue, const QString &returns = "0", const QString &collected = "0",
                const QString &start = "0", const QString &kkm = "ККМ 1", const QString &number = "1")
{
    return {kkm, QDate(2006, 12, 5), QTime(21, 15, 0), number, start, returns, collected, revenue};
}

// CheckEntry returns the message of the first check that fails, or an empty string when the entry
// is accepted. The rows fix the order: register before revenue, revenue before returns, then
// collected, start amount, field length and code page.
TEST(CashBook, ChecksInOrder)
{
    // 101 characters is one past the 100-character limit named in the messages. tooLong.left(100)
    // is the boundary that still passes.
    const QString tooLong(101, QChar(u'7'));
    // Each row holds a trace name, the entry, and the exact expected message. The rows show that
    // trailing blanks beyond 100 characters are not counted, and that a character outside code
    // page 1251 such as ✓ is refused while any 1251 text such as "12-бис" passes.
    const struct {
        const char *name;
        cb::Entry e;
        QString message;
    } cases[] = {
        {"complete", entry("1234,50"), ""},
        {"no register, no revenue: the register first", entry("", "0", "0", "0", ""), cb::NoRegister},
        {"no revenue", entry(""), cb::NoRevenue},
        {"revenue with a letter", entry("12a"), cb::BadRevenue},
        {"revenue with two commas", entry("1,,2"), cb::BadRevenue},
        {"revenue a lone comma", entry(","), cb::BadRevenue},
        {"negative returns", entry("100", "-5"), cb::BadReturns},
        {"empty returns", entry("100", ""), cb::BadReturns},
        {"bad revenue before bad returns", entry("x", "-5", "y"), cb::BadRevenue},
        {"collected with two commas", entry("100", "0", "1,,5"), cb::BadCollected},
        {"collected with a blank", entry("100", "0", "1 5"), cb::BadCollected},
        {"start amount that is not a number", entry("100", "0", "0", "abc"), cb::BadStartAmount},
        {"report number longer than its field", entry("100", "0", "0", "0", "ККМ 1", tooLong),
         "Слишком длинное значение в поле \"№ Отчета:\": не более 100 символов!"},
        {"revenue longer than its field", entry(tooLong), "Слишком длинное значение в поле \"Выручка\": не более 100 символов!"},
        {"report number of exactly 100 characters", entry("100", "0", "0", "0", "ККМ 1", tooLong.left(100)), ""},
        {"report number with trailing blanks beyond 100", entry("100", "0", "0", "0", "ККМ 1", tooLong.left(100) + "  "), ""},
        {"report number outside code page 1251", entry("100", "0", "0", "0", "ККМ 1", "12✓"),
         "Недопустимые символы в поле \"№ Отчета:\"!"},
        {"any report number text is accepted", entry("100", "0", "0", "0", "ККМ 1", "12-бис"), ""},
    };
    for (const auto &c : cases) {
        // The trace adds the row name to any failure inside the loop, since one test runs many
        // rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cb::CheckEntry(c.e), c.message);
    }
    // CommaDecimal replaces every point with a comma without judging the number, so "1.2.3"
    // becomes "1,2,3".
    EXPECT_EQ(cb::CommaDecimal("1234.50"), "1234,50");
    EXPECT_EQ(cb::CommaDecimal("1.2.3"), "1,2,3");
}

// NewStartAmount adds revenue and returns to the previous start amount and ignores cash collected.
// It prints the sum in general form with the separator from XR_DECIMAL_SEPARATOR. For example,
// 1050,5 + 1234,50 + 0 gives 2285, with no trailing zeros, and 0,1 + 0,2 gives exactly 0,3.
TEST(CashBook, RunningAmountInGeneralFormatWithTheRegionalSeparator)
{
    const struct {
        const char *separator;
        cb::Entry e;
        QString amount;
    } cases[] = {
        {",", entry("1000", "50,5"), "1050,5"},
        {",", entry("1234,50", "0", "999", "1050,5"), "2285"}, // the cash collected does not count
        {",", entry("0,1", "0,2"), "0,3"},
        {",", entry("100", "0", "0", "-250,25"), "-150,25"},
        {".", entry("1000", "50,5"), "1050.5"}, // typed amounts keep their comma
        {".", entry("1", "0", "0", "1050.5"), "1051.5"},
        {".", entry("1", "0", "0", "1050,5"), "1051.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        // The guard is created inside the loop, so each row runs under its own separator.
        dbftest::EnvGuard sep("XR_DECIMAL_SEPARATOR", c.separator);
        EXPECT_EQ(cb::NewStartAmount(c.e).value_or("<none>"), c.amount);
    }
    // A revenue that cannot be parsed gives no amount at all rather than a partial sum.
    EXPECT_FALSE(cb::NewStartAmount(entry("1,,2")).has_value());
}

// RecordValues lays out the nine fields as register, date, time, report number, the start amount
// passed in, returns, collected, revenue, and a ninth field that is "0" here. The date follows
// XR_SHORT_DATE. The "1245" passed in, not the entry's own start, fills the fifth field.
TEST(CashBook, RecordOfNineFields)
{
    dbftest::EnvGuard date("XR_SHORT_DATE", "dd.MM.yyyy");
    const auto v = cb::RecordValues(entry("1234,50", "10,5", "1000", "0", "ККМ 2", "12"), "1245");
    EXPECT_EQ(QStringList(v.begin(), v.end()),
              (QStringList{"ККМ 2", "05.12.2006", "21:15:00", "12", "1245", "10,5", "1000", "1234,50", "0"}));
}

// Each test gets a fresh temporary store as its current folder, holding an empty
// base/kassbook.dbf. The table has the contract's field names as 100-character text fields. Every
// relative path in these tests depends on the current folder that TearDown restores.
class CashBookTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = QDir::currentPath();
        // The assertion ends the test if the folder cannot be entered, so no table is written into
        // the previous folder.
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        QDir().mkdir("base");
        std::vector<dbftest::FieldDef> fields;
        for (const char *name : xr::exchange::kassbook::FieldNames)
            fields.push_back({name, fkCharacter, 100});
        dbftest::WriteTable("base/kassbook.dbf", fields, {});
    }
    void TearDown() override { QDir::setCurrent(old_); }
    // Appends one entry through RecordValues and AppendEntry. The test fails if the table does not
    // open or an error is reported. Returns, collected and the entry's start are zero, and the
    // given start becomes the record's start amount.
    void add(const QString &kkm, const QString &number, const QString &start, const QString &revenue = "100")
    {
        const auto r = cb::AppendEntry(dbf_, cb::RecordValues(entry(revenue, "0", "0", "0", kkm, number), start));
        ASSERT_TRUE(r.opened);
        ASSERT_EQ(r.error, "");
    }
    // All calls in one test share dbf_, so each operation must leave it closed for the next.
    QTemporaryDir store_;
    QString old_;
    TDBF dbf_;
};

TEST_F(CashBookTable, AppendedRecordsAreListedOldestFirst)
{
    // An empty table of nine fields is 322 bytes in the dBase layout: a 32-byte header, nine
    // 32-byte field descriptors, the terminator byte and an end-of-file marker.
    EXPECT_EQ(QFileInfo("base/kassbook.dbf").size(), 322);
    add("ККМ 1", "12", "1234,5", "1234,50");
    // Each record adds 901 bytes: a deletion-flag byte plus nine 100-character fields.
    EXPECT_EQ(QFileInfo("base/kassbook.dbf").size(), 322 + 901);
    add("ККМ 2", "3", "50");
    EXPECT_EQ(dbftest::ReadTable("base/kassbook.dbf"),
              (dbftest::Rows{{"ККМ 1", "05.12.2006", "21:15:00", "12", "1234,5", "0", "0", "1234,50", "0"},
                             {"ККМ 2", "05.12.2006", "21:15:00", "3", "50", "0", "0", "100", "0"}}));
    // LoadCashBook lists records in file order, oldest first, with each line built as ListLine
    // builds it. It closes the table afterwards.
    const cb::Listing l = cb::LoadCashBook(dbf_);
    EXPECT_TRUE(l.opened);
    EXPECT_EQ(l.error, "");
    EXPECT_EQ(l.lines, (QStringList{"ККМ 1    05.12.2006 21:15:00    смена 12    Выручка - 1234,50",
                                    "ККМ 2    05.12.2006 21:15:00    смена 3    Выручка - 100"}));
    EXPECT_FALSE(dbf_.Active());
}

// LookupRegister takes the newest record whose register equals the text exactly. It returns that
// record's report number plus one and its start amount. With no such record it gives "1" and "0".
// For example, the newest "ККМ 1" number 8 gives "9" with start "250,5".
TEST_F(CashBookTable, LookupFindsTheNewestEntryOfTheRegisterAcrossInterleavedOnes)
{
    add("ККМ 1", "7", "100");
    add("ККМ 2", "40", "5000");
    add("ККМ 1", "8", "250,5");
    add("ККМ 2", "41", "6000");
    // "ККМ 22" begins with "ККМ 2" but must not count as register 2's newest entry.
    add("ККМ 22", "1", "9");
    add("ККМ 2", "x", "7000"); // the newest of register 2 has no whole number
    const struct {
        QString kkm;
        bool found;
        QString number, start, error;
    } cases[] = {
        {"ККМ 1", true, "9", "250,5", ""},
        {"ККМ 22", true, "2", "9", ""},
        {"ККМ 3", false, "1", "0", ""},
        {"ККМ", false, "1", "0", ""}, // whole text, not a prefix
        {"ККМ 2", true, "1", "7000", "Номер отчета последней смены ККМ 2 не является целым числом: \"x\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kkm.toStdString());
        const cb::Lookup l = cb::LookupRegister(dbf_, c.kkm);
        EXPECT_TRUE(l.opened);
        EXPECT_EQ(l.found, c.found);
        EXPECT_EQ(l.number, c.number);
        EXPECT_EQ(l.startAmount, c.start);
        EXPECT_EQ(l.error, c.error);
        EXPECT_FALSE(dbf_.Active());
    }
}

TEST_F(CashBookTable, ARecordTheTableWouldRefuseLeavesItByteForByteAsItWas)
{
    // The cash book as another program may keep it: code page 866 (no «», — or €), or a
    // field of another type, which refuses a value only while the record is filled.
    const auto table = [](char registerType, uint8_t language) {
        std::vector<dbftest::RawField> fields;
        for (const char *name : xr::exchange::kassbook::FieldNames)
            fields.push_back({name, 'C', 100});
        // A numeric register field refuses "ККМ 1" only while the record is filled. The error
        // names row 2 because the table already holds one record.
        fields[0].type = registerType;
        return dbftest::rawTable(fields, {" 1"}, language);
    };
    const struct {
        const char *name;
        QByteArray table;
        QString number;
        QString error; // the whole message, or its beginning followed by "..."
    } cases[] = {
        {"euro in a DOS table", table('C', 0x26), "€1",
         "Недопустимые символы в поле \"№ Отчета:\": € - их нет в кодировке DOS-866 таблицы base\\kassbook.dbf!"},
        {"quotes and dash in a DOS table", table('C', 0x26), "«12» — бис",
         "Недопустимые символы в поле \"№ Отчета:\": «»— - их нет в кодировке DOS-866 таблицы base\\kassbook.dbf!"},
        {"refused half-way", table('N', 0), "12", "SetFieldData: Ошибка данных - Ряд: 2, Поле: 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dbftest::writeAll("base/kassbook.dbf", c.table));
        const auto r = cb::AppendEntry(dbf_, cb::RecordValues(entry("100", "0", "0", "0", "ККМ 1", c.number), "100"));
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.error, c.error);
        // The whole file is compared byte for byte, so an appended blank record or a changed
        // record count in the header would fail.
        EXPECT_EQ(dbftest::readAll("base/kassbook.dbf"), c.table) << "no record, not even a blank one";
        EXPECT_FALSE(dbf_.Active());
    }
    // What 866 holds goes in.
    ASSERT_TRUE(dbftest::writeAll("base/kassbook.dbf", table('C', 0x26)));
    add("ККМ 1", "№ 12", "100");
    // value(1).value(3) is the report number of the added record, the first record being the
    // table's own.
    EXPECT_EQ(dbftest::ReadTable("base/kassbook.dbf").value(1).value(3), "№ 12");
    // Against code page 1251 the same € raises no problem, so the refusal depends on the table's
    // code page rather than on the character alone.
    EXPECT_EQ(cb::CodePageProblem(cb::RecordValues(entry("100", "0", "0", "0", "ККМ 1", "€"), "1"),
                                  xr::platform::CodePage::Win1251),
              "");
}

TEST_F(CashBookTable, ATableThatCannotBeOpenedIsReportedAndLeftAlone)
{
    add("ККМ 1", "1", "100");
    const QByteArray before = dbftest::readAll("base/kassbook.dbf");
    {
        // While this handle holds the file, all three operations report that the table did not
        // open and leave dbf_ closed.
        xr::platform::SharedFile other; // another program holds the cash book
        ASSERT_TRUE(other.open(QDir::current().filePath("base/kassbook.dbf"), true));
        EXPECT_FALSE(cb::LoadCashBook(dbf_).opened);
        EXPECT_FALSE(cb::LookupRegister(dbf_, "ККМ 1").opened);
        EXPECT_FALSE(cb::AppendEntry(dbf_, cb::RecordValues(entry("1"), "1")).opened);
        EXPECT_FALSE(dbf_.Active());
    }
    // The failed attempts leave the held file unchanged.
    EXPECT_EQ(dbftest::readAll("base/kassbook.dbf"), before);
    QFile::remove("base/kassbook.dbf");
    // A missing table is reported the same way as a held one.
    EXPECT_FALSE(cb::LoadCashBook(dbf_).opened);
    // Released again: the next action works.
    dbftest::writeAll("base/kassbook.dbf", before);
    // The earlier record shows as one listed line, so nothing from the failed attempts stays open
    // or cached.
    EXPECT_EQ(cb::LoadCashBook(dbf_).lines.size(), 1);
}

} // namespace
