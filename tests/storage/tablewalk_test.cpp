// The shared table walk: open shared, walk, always close, keep what was read.
#include "TableWalk.h"

#include "DBF.h"
#include "DbfFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using xr::storage::WalkOrder;
using xr::storage::WalkReport;
using xr::storage::WalkTable;

namespace {

// A scripted table: where the walk fails, and every call made.
struct Script {
    // The record count is values.size(), and record n reads values[n-1].
    std::vector<QString> values; // one value per record 1..n
    bool failOpen = false;
    int failReadAt = 0;          // GetFieldData raises at this record
    // Next and Prior raise whenever the current record equals this one, before the position moves.
    int failMoveFrom = 0;        // Next / Prior raise when leaving this record
    bool failRecordCount = false;
    bool failClose = false;
};

struct ScriptedTable : Script {
    explicit ScriptedTable(Script s = {}) : Script(std::move(s)) {}
    QStringList calls;
    int rec = 0;
    bool open = false;

    void SetTableName(const QString &n) { calls << "TableName=" + n; }
    void SetExclusive(bool e) { calls << QString("Exclusive=%1").arg(e); }
    void Open()
    {
        calls << "Open";
        if (failOpen)
            throw ED("Open: Не найден файл x");
        open = true;
        // After Open the cursor is on record 1, or on 0 when there are no records.
        rec = values.empty() ? 0 : 1;
    }
    int RecordCount()
    {
        if (failRecordCount)
            throw ED("RecordCount");
        return int(values.size());
    }
    void First() { rec = 1; }
    void Last() { rec = int(values.size()); }
    void move(int step)
    {
        if (rec == failMoveFrom)
            throw ED("ReadRecord: Ошибка чтения записи");
        // The clamp keeps the position within 1..n: with three values, Next from record 3 stays on
        // 3, and Prior from 1 stays on 1.
        rec = std::clamp(rec + step, 1, int(values.size()));
    }
    void Next() { move(1); }
    void Prior() { move(-1); }
    QString GetFieldData(int)
    {
        if (rec == failReadAt)
            throw ED("GetFieldData: Неверный номер поля: 9");
        return values.at(size_t(rec - 1));
    }
    void Close()
    {
        calls << "Close";
        // open is cleared before the throw, so a failing Close still leaves the table shown as
        // closed.
        open = false;
        if (failClose)
            throw ED("Close: Файл не открыт");
    }
};

TEST(TableWalk, OpensSharedVisitsEveryRecordInOrderAndCloses)
{
    // Both orders must open shared (Exclusive=0), visit each record once with its number, and
    // close, with no other logged calls.
    for (WalkOrder order : {WalkOrder::Forward, WalkOrder::Backward}) {
        ScriptedTable t({.values = {"a", "b", "c"}});
        QStringList seen;
        QList<int> recNos;
        // This visitor returns nothing, while the next test's visitor returns bool; WalkTable
        // accepts both.
        const WalkReport r = WalkTable(t, "base\\x.dbf", [&](int recNo) {
            seen << t.GetFieldData(1);
            recNos << recNo;
        }, order);
        const bool fwd = order == WalkOrder::Forward;
        EXPECT_EQ(seen, fwd ? QStringList({"a", "b", "c"}) : QStringList({"c", "b", "a"}));
        EXPECT_EQ(recNos, fwd ? QList<int>({1, 2, 3}) : QList<int>({3, 2, 1}));
        EXPECT_EQ(t.calls, QStringList({"TableName=base\\x.dbf", "Exclusive=0", "Open", "Close"}));
        EXPECT_TRUE(r.complete());
        EXPECT_EQ(r.records, 3);
        EXPECT_EQ(r.visited, 3);
    }
}

TEST(TableWalk, AVisitorThatReturnsFalseStopsTheWalk)
{
    ScriptedTable t({.values = {"a", "b", "c", "d"}});
    QStringList seen;
    const WalkReport r = WalkTable(t, "t.dbf", [&](int) {
        seen << t.GetFieldData(1);
        // The visitor returns false on the second record, so only a and b are read. The report
        // counts this as stopped, not as an error, and it stays complete.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, QStringList({"a", "b"}));
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.complete());
    EXPECT_FALSE(t.open);
}

TEST(TableWalk, ErrorsKeepWhatWasReadAndNeverLeaveTheTableOpen)
{
    // read holds what the visitor got before the failure; error is the raised text, empty when
    // none is reported.
    const struct {
        const char *name;
        Script script;
        QStringList read;
        bool opened;
        QString error;
    } cases[] = {
        {"open fails", {.values = {"a"}, .failOpen = true}, {}, false, "Open: Не найден файл x"},
        {"read fails at record 3", {.values = {"a", "b", "c", "d"}, .failReadAt = 3}, {"a", "b"}, true,
         "GetFieldData: Неверный номер поля: 9"},
        {"move fails after record 2", {.values = {"a", "b", "c"}, .failMoveFrom = 2}, {"a", "b"}, true,
         "ReadRecord: Ошибка чтения записи"},
        {"record count fails", {.values = {"a"}, .failRecordCount = true}, {}, true, "RecordCount"},
        {"close fails", {.values = {"a", "b"}, .failClose = true}, {"a", "b"}, true, ""},
        {"empty table", {}, {}, true, ""},
    };
    // Move failing after record 2 raises on leaving it, so a and b were read. A failing Close
    // keeps both records and reports no error.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTable t(c.script);
        QStringList read;
        const WalkReport r = WalkTable(t, "t.dbf", [&](int) { read << t.GetFieldData(1); });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(r.opened, c.opened);
        EXPECT_EQ(r.error, c.error);
        // complete() holds exactly when the table opened and no error was reported. For example,
        // the empty table is complete with nothing read.
        EXPECT_EQ(r.complete(), c.error.isEmpty() && c.opened);
        EXPECT_FALSE(t.open);
        // Close is the last call in every case, including when Open itself raised.
        EXPECT_EQ(t.calls.back(), "Close");
    }
}

TEST(TableWalk, RealTableIsFreeAgainAfterADamagedHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.dbf");
    dbftest::WriteTextTable(path, 1, {{"x"}, {"y"}});
    TDBF dbf;
    QStringList read;
    // A real TDBF first walks a valid two-record table, proving that the same object can be reused
    // afterwards.
    EXPECT_TRUE(WalkTable(dbf, path, [&](int) { read << dbf.GetFieldData(1); }).complete());
    EXPECT_EQ(read, QStringList({"x", "y"}));

    // Forty bytes of 'x' replace the file, so its header is refused. The walk must report not
    // opened and leave dbf inactive, carrying the header error text.
    dbftest::writeAll(path, QByteArray(40, 'x')); // not a table: the header is refused
    const WalkReport r = WalkTable(dbf, path, [](int) {});
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(dbf.Active());
    EXPECT_EQ(r.error, "ReadHeader: Ошибка чтения заголовка файла");
}

} // namespace
