// The console's event log and the receipts / unsent-reports lists.
#include "ActivityLists.h"

#include "DbfFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace xr::activity;

// NumberInside takes the characters first..last of the identifier, counted from 1, and returns
// them as a number without leading zeros. It returns an empty string when any of them is not a
// digit or the identifier is too short. Example: "R1000042" with 5..8 gives "0042", so "42";
// "R1ab0042" with 3..8 gives "ab0042", so "".
TEST(ActivityLists, NumberInsideIdentifier)
{
    struct Case {
        const char *id;
        int first, last;
        const char *number;
    } cases[] = {{"R1000042", 5, 8, "42"},  {"R1000000", 5, 8, "0"}, {"R100x042", 5, 8, ""},
                 {"R100", 5, 8, ""},        {"R1000042", 3, 8, "42"}, {"R1ab0042", 3, 8, ""}};
    // Streaming c.id names the failing case in the gtest output.
    for (const auto &c : cases)
        EXPECT_EQ(NumberInside(QString::fromLatin1(c.id), c.first, c.last), QString::fromLatin1(c.number)) << c.id;
}

namespace {
// F1..Fn character fields of width 10, F2 a date.
void table(const QString &path, int fields, const QList<QStringList> &rows)
{
    std::vector<dbftest::FieldDef> defs;
    // Fields take their names from this array, so a table here has at most six fields.
    static const char *const names[] = {"F1", "F2", "F3", "F4", "F5", "F6"};
    // F2 is a date field of width 8; every other field is a character field of width 10.
    for (int f = 1; f <= fields; ++f)
        defs.push_back({names[f - 1], f == 2 ? fkDate : fkCharacter, f == 2 ? 8 : 10});
    dbftest::WriteTable(path, defs, rows);
}
} // namespace

TEST(ActivityLists, ReceiptsNewestFirstWithLoadedCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download.dbf"));
    // F1 holds the receipt id, F2 its date and F3..F6 one value per register. With these values,
    // row 41 counts as loaded on all four registers and row 42 on one.
    table(path, 6,
          {{QStringLiteral("P0000041"), QStringLiteral("04.12.06"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("3"), QStringLiteral("2")},
           {QStringLiteral("P0000042"), QStringLiteral("05.12.06"), QStringLiteral("1"), QStringLiteral("3"),
            QStringLiteral("1"), QString()}});
    TDBF dbf;
    // Receipt 42 is listed before 41 although the table holds it second. The total of 4 comes from
    // the four fields F3..F6.
    EXPECT_EQ(ReceiptLines(dbf, path),
              (QStringList{QStringLiteral("№ 42 от 05.12.06: загружено на 1 из 4 касс"),
                           QStringLiteral("№ 41 от 04.12.06: загружено на 4 из 4 касс")}));
    // ReceiptLines leaves the table closed after reading. A missing file yields an empty list
    // rather than a failure.
    EXPECT_FALSE(dbf.Active());
    EXPECT_TRUE(ReceiptLines(dbf, dir.filePath(QStringLiteral("missing.dbf"))).isEmpty());
}

TEST(ActivityLists, OnlyUnsentReports)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upload.dbf"));
    // F3 marks a report as sent: "1" is left out, while "0" and an empty value are listed.
    table(path, 3,
          {{QStringLiteral("R1000017"), QStringLiteral("05.12.06"), QStringLiteral("1")},
           {QStringLiteral("R2000018"), QStringLiteral("05.12.06"), QStringLiteral("0")},
           {QStringLiteral("R3xx"), QStringLiteral("06.12.06"), QString()}});
    TDBF dbf;
    // The register number comes from the id's second character and the report number from its
    // digits without leading zeros, so R2000018 gives register 2, report 18. R3xx has no readable
    // number and keeps its whole id.
    EXPECT_EQ(UnsentReportLines(dbf, path),
              (QStringList{QStringLiteral("Касса 2, отчет № 18 от 05.12.06: не отправлен"),
                           QStringLiteral("Касса 3, отчет № R3xx от 06.12.06: не отправлен")}));
    EXPECT_FALSE(dbf.Active());
}

TEST(ActivityLists, ChangesBetweenObservations)
{
    Observation start;
    start.internetState = QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН");
    start.exchangeRunning = true;
    // From an empty observation only the modules are reported: the running exchange module, and,
    // with the third argument true, the missing updater as being started. The internet state of
    // the first observation gives no line.
    EXPECT_EQ(Changes({}, start, true),
              (QStringList{QStringLiteral("Модуль обмена работает"), QStringLiteral("Модуль обновлений не запущен, запускаю")}));

    Observation next = start;
    next.updaterRunning = true;
    next.internetState = QStringLiteral("Интернет ПОДКЛЮЧЕН");
    next.sweepComplete = true;
    next.registerLines = {QStringLiteral("М касса POS1 (127.0.0.1) включена")};
    next.flagFiles = {QStringLiteral("temp\\getmail.txt")};
    next.dialing = true;
    // Each changed field gives one line, in the order updater, dialing, internet state, register
    // lines, new flag files.
    EXPECT_EQ(Changes(start, next, false),
              (QStringList{QStringLiteral("Модуль обновлений работает"),
                           QStringLiteral("Запущено подключение к Интернету (rasc.exe)"),
                           QStringLiteral("Интернет ПОДКЛЮЧЕН"), QStringLiteral("М касса POS1 (127.0.0.1) включена"),
                           QStringLiteral("Появился файл temp\\getmail.txt")}));

    Observation later = next;
    later.flagFiles.clear();
    later.registerLines = {QStringLiteral("М касса POS1 (127.0.0.1) НЕ ДОСТУПНА")};
    // A register line whose text changed is reported with its new text; a flag file that is gone
    // gives a disappeared line.
    EXPECT_EQ(Changes(next, later, false),
              (QStringList{QStringLiteral("М касса POS1 (127.0.0.1) НЕ ДОСТУПНА"),
                           QStringLiteral("Исчез файл temp\\getmail.txt")}));
    // Identical observations give no lines.
    EXPECT_TRUE(Changes(later, later, false).isEmpty());
}

TEST(ActivityLists, EventLogIsBoundedAndTimeStamped)
{
    EventLog log;
    const QDateTime at(QDate(2006, 12, 5), QTime(21, 15, 3));
    // Ten lines beyond the limit are added, so the oldest ten must be dropped.
    for (int i = 0; i < kEventLogLimit + 10; ++i)
        log.Add(QString::number(i), at);
    ASSERT_EQ(log.Lines().size(), kEventLogLimit);
    // Each line is prefixed with the time as HH:mm:ss. The first line kept is "10" and the last is
    // kEventLogLimit + 9.
    EXPECT_EQ(log.Lines().first(), QStringLiteral("21:15:03 10"));
    EXPECT_EQ(log.Lines().last(), QStringLiteral("21:15:03 %1").arg(kEventLogLimit + 9));
}
