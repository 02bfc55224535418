// Counting unread and unsent messages through the table component.
#include "Supervision.h"

#include "Files.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace xr::supervision;

namespace {

// ---- A scripted table: where the walk fails and what was called ----------------

struct Script {
    std::vector<QString> values; // the tested field of records 1..n
    int failOpen = 0;            // 1: Open raises
    int failReadAt = 0;          // GetFieldData raises at this record
    int failNextAt = 0;          // Next raises when leaving this record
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
        rec = values.empty() ? 0 : 1;
    }
    int RecordCount()
    {
        if (failRecordCount)
            throw ED("RecordCount");
        return int(values.size());
    }
    QString GetFieldData(int field)
    {
        calls << QString("Get%1@%2").arg(field).arg(rec);
        if (rec == failReadAt)
            throw ED("GetFieldData: ошибка чтения");
        return values.at(rec - 1);
    }
    void Next()
    {
        if (rec == failNextAt)
            throw ED("ReadRecord: ошибка чтения записи");
        if (rec < int(values.size()))
            ++rec;
    }
    void Close()
    {
        calls << "Close";
        open = false;
        if (failClose)
            throw ED("Close");
    }
};

TEST(CountFlagged, OpensSharedWalksEveryRecordAndCloses)
{
    ScriptedTable t({.values = {"0", "1", "0", "00", "", "0"}});
    EXPECT_EQ(CountFlagged(t, "base\\mail_up.dbf", 3, "0"), 3);
    const QStringList expected = {"TableName=base\\mail_up.dbf", "Exclusive=0", "Open", "Get3@1", "Get3@2",
                                  "Get3@3", "Get3@4", "Get3@5", "Get3@6", "Close"};
    EXPECT_EQ(t.calls, expected);
}

TEST(CountFlagged, ErrorsEndTheCountButNeverLeaveTheTableOpen)
{
    const struct {
        const char *name;
        Script script;
        int count;
    } cases[] = {
        {"open fails", {.values = {"0", "0"}, .failOpen = 1}, 0},
        {"read fails at record 3", {.values = {"0", "0", "0", "0"}, .failReadAt = 3}, 2},
        {"next fails after record 2", {.values = {"0", "1", "0"}, .failNextAt = 2}, 1},
        {"record count fails", {.values = {"0"}, .failRecordCount = true}, 0},
        {"close fails", {.values = {"0", "0"}, .failClose = true}, 2},
        {"empty table", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTable table(c.script);
        EXPECT_EQ(CountFlagged(table, "base\\mail_down.dbf", 4, "0"), c.count);
        EXPECT_FALSE(table.open);
        EXPECT_EQ(table.calls.back(), "Close");
    }
}

// ---- Real tables in a store folder -------------------------------------------

// A dBase III file written byte by byte: character fields, one flag byte per record.
QByteArray dbfFile(const std::vector<std::pair<QByteArray, int>> &fields,
                   const std::vector<std::vector<QByteArray>> &rows)
{
    const int headerLen = 32 * (int(fields.size()) + 1) + 1;
    int recordLen = 1;
    for (const auto &f : fields)
        recordLen += f.second;
    QByteArray h(32, '\0');
    h[0] = 3;
    h[1] = char(126);
    h[2] = 1;
    h[3] = 15;
    const quint32 n = quint32(rows.size());
    for (int i = 0; i < 4; ++i)
        h[4 + i] = char((n >> (8 * i)) & 0xFF);
    h[8] = char(headerLen & 0xFF);
    h[9] = char(headerLen >> 8);
    h[10] = char(recordLen & 0xFF);
    h[11] = char(recordLen >> 8);
    for (const auto &f : fields) {
        QByteArray d(32, '\0');
        for (int i = 0; i < f.first.size() && i < 10; ++i)
            d[i] = f.first[i];
        d[11] = 'C';
        d[16] = char(f.second);
        h += d;
    }
    h += char(0x0D);
    for (const auto &row : rows) {
        h += ' ';
        for (size_t k = 0; k < fields.size(); ++k)
            h += row.at(k).leftJustified(fields[k].second, ' ', true);
    }
    h += char(0x1A);
    return h;
}

class StoreFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ASSERT_TRUE(QDir(dir.path()).mkpath("base"));
    }
    void TearDown() override { QDir::setCurrent(old); }
    void write(const QString &rel, const QByteArray &bytes)
    {
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void writeMailDown(const std::vector<QByteArray> &readFlags)
    {
        std::vector<std::vector<QByteArray>> rows;
        int k = 0;
        for (const auto &flag : readFlags)
            rows.push_back({"messg" + QByteArray::number(10000 + ++k).right(5) + ".zip", "01.02.26", "Тема", flag, "0"});
        write("base/mail_down.dbf",
              dbfFile({{"FILE", 20}, {"DATE", 10}, {"THEME", 20}, {"READ", 2}, {"ATTACH", 1}}, rows));
    }
    void writeMailUp(const std::vector<QByteArray> &sentFlags)
    {
        std::vector<std::vector<QByteArray>> rows;
        for (const auto &flag : sentFlags)
            rows.push_back({"messg00001.zip", "01.02.2026 10:00:00", flag, "Тема", "Всем;", "0"});
        write("base/mail_up.dbf",
              dbfFile({{"FILE", 20}, {"DATE", 20}, {"SENT", 1}, {"THEME", 20}, {"TO", 20}, {"X", 1}}, rows));
    }
    QTemporaryDir dir;
    QString old;
};

TEST_F(StoreFolder, CountsUnreadAndUnsentWithOneTableComponent)
{
    writeMailDown({"0", "1", "0", "00", "", " 0", "2"});
    writeMailUp({"1", "0", "0", "0", "1"});
    TDBF DBF3;
    EXPECT_EQ(CountUnread(DBF3), 3); // " 0" reads back as "0"; "00" and "" do not count
    EXPECT_EQ(CountUnsent(DBF3), 3);
    EXPECT_EQ(CountUnread(DBF3), 3); // the instance is free again after every count
    EXPECT_FALSE(DBF3.Active());
}

TEST_F(StoreFolder, MissingOrUnopenableTablesCountNothing)
{
    TDBF DBF3;
    EXPECT_EQ(CountUnread(DBF3), 0);
    EXPECT_EQ(CountUnsent(DBF3), 0);

    writeMailDown({});
    EXPECT_EQ(CountUnread(DBF3), 0);

    write("base/mail_up.dbf", QByteArray("not a table"));
    EXPECT_EQ(CountUnsent(DBF3), 0);

    // Held exclusively by another program.
    writeMailDown({"0", "0"});
    {
        xr::platform::SharedFile holder;
        ASSERT_TRUE(holder.open(xr::platform::hostPath("base\\mail_down.dbf"), true));
        EXPECT_EQ(CountUnread(DBF3), 0);
    }
    EXPECT_EQ(CountUnread(DBF3), 2);
    EXPECT_FALSE(DBF3.Active());
}

} // namespace
