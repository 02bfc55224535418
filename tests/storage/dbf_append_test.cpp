// TDBF appends against other writers of the same table: a record reaches the file
// finished and is counted only then, appends of several instances and processes
// never take one place, and the end mark never lands on a record.
#include "DbfFixture.h"

#include "ExternalTools.h"
#include "TableWalk.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <map>
#include <memory>

using namespace dbftest;

namespace {

// Fields: TAG C(4), N N(6), PAD C(10); record length 21, header length 129.
const std::vector<RawField> kFields{{"TAG", 'C', 4}, {"N", 'N', 6}, {"PAD", 'C', 10}};
constexpr int kHeader = 129;
constexpr int kRecord = 21;

QByteArray record(const char *tag, int n)
{
    return QByteArray(" ") + QByteArray(tag).leftJustified(4, ' ') + QByteArray::number(n).rightJustified(6, ' ');
}

// Field 1 of every record, read by the component.
QStringList tags(const QString &path)
{
    TDBF t;
    t.SetTableName(path);
    t.Open();
    QStringList out;
    for (int i = 1; i <= t.RecordCount(); ++i) {
        t.GoToRecord(i);
        out << t.GetFieldData(1);
    }
    t.Close();
    return out;
}

// The file holds exactly count records, each with a blank flag byte, and the end mark.
void expectWholeTable(const QByteArray &b, int count, int recordLength, int headerLength)
{
    ASSERT_GE(b.size(), headerLength);
    EXPECT_EQ(get32(b, 4), uint32_t(count));
    EXPECT_EQ(b.size(), headerLength + qsizetype(count) * recordLength + 1);
    EXPECT_EQ(b.back(), '\x1A');
    int damaged = 0;
    for (int i = 0; i < count; ++i)
        damaged += b.at(headerLength + qsizetype(i) * recordLength) != ' ';
    EXPECT_EQ(damaged, 0) << "records whose flag byte is not blank";
}

} // namespace

TEST(DbfAppend, ReservedRecordReachesTheFileOnlyWhenPublished)
{
    // What publishes a record appended to a table of one: its values, or a blank
    // record when the table is closed without Post (changes not posted are dropped).
    struct Case {
        const char *label;
        std::function<void(TDBF &)> publish;
        QStringList expected;
        int recNoAfter;
    };
    const std::vector<Case> cases = {
        {"Post", [](TDBF &t) { t.Post(); }, {"r1", "new"}, 2},
        {"First", [](TDBF &t) { t.First(); }, {"r1", "new"}, 1},
        {"Last", [](TDBF &t) { t.Last(); }, {"r1", "new"}, 2},
        {"another Append", [](TDBF &t) { t.Append(); }, {"r1", "new", ""}, 3},
        {"Close", [](TDBF &) {}, {"r1", ""}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbf"));
        writeAll(path, rawTable(kFields, {record("r1", 1)}));
        const QByteArray before = readAll(path);

        TDBF t;
        t.SetTableName(path);
        t.Open();
        t.Append();
        EXPECT_EQ(t.RecordCount(), 2);
        EXPECT_EQ(t.RecNo(), 2);
        t.SetFieldData(1, QStringLiteral("new"));
        t.SetFieldData(2, QStringLiteral("2"));
        EXPECT_EQ(readAll(path), before) << "nothing is written before the record is finished";
        EXPECT_EQ(tags(path), QStringList{QStringLiteral("r1")}) << "another reader sees no blank record";

        c.publish(t);
        if (c.recNoAfter > 0) {
            EXPECT_EQ(t.RecNo(), c.recNoAfter);
            EXPECT_EQ(t.RecordCount(), int(c.expected.size()));
        }
        t.Close();
        EXPECT_EQ(tags(path), c.expected);
        expectWholeTable(readAll(path), int(c.expected.size()), kRecord, kHeader);
    }
}

TEST(DbfAppend, ReservationsOfTwoInstancesTakeTwoPlaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    writeAll(path, rawTable(kFields, {record("r1", 1)}));
    TDBF a, b;
    a.SetTableName(path);
    b.SetTableName(path);
    a.Open();
    b.Open();
    a.Append();
    b.Append();
    EXPECT_EQ(a.RecNo(), 2);
    EXPECT_EQ(b.RecNo(), 2);
    a.SetFieldData(1, QStringLiteral("a"));
    b.SetFieldData(1, QStringLiteral("b"));
    b.Post();
    a.Post(); // goes after b's record, whatever it was numbered when reserved
    EXPECT_EQ(a.RecNo(), 3);
    EXPECT_EQ(a.RecordCount(), 3);
    EXPECT_EQ(a.GetFieldData(1), QStringLiteral("a"));
    a.Close();
    b.Close();
    EXPECT_EQ(tags(path), (QStringList{QStringLiteral("r1"), QStringLiteral("b"), QStringLiteral("a")}));
    expectWholeTable(readAll(path), 3, kRecord, kHeader);
}

TEST(DbfAppend, EndMarkIsNeverWrittenOverARecord)
{
    // Two records in the file, the count still 1 (another program is between writing
    // its record and counting it): the record goes after the counted one, and the
    // bytes after it are left alone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    QByteArray b = rawTable(kFields, {record("r1", 1), record("r2", 2), record("r3", 3)});
    put32(b, 4, 1);
    writeAll(path, b);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    t.Append();
    t.SetFieldData(1, QStringLiteral("new"));
    t.Post();
    t.Close();
    const QByteArray after = readAll(path);
    EXPECT_EQ(get32(after, 4), 2u);
    EXPECT_EQ(after.mid(kHeader + kRecord, 5), QByteArray(" new "));
    EXPECT_EQ(after.mid(kHeader + 2 * kRecord), b.mid(kHeader + 2 * kRecord)) << "record 3 and the end mark as they were";
}

TEST(DbfAppend, ProcessesAppendingAtOnceLoseNothing)
{
    // Several processes append in tight loops (the component in a loop, and the xrdbf
    // tool one record per run) while this process keeps reading the table.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.dbf"));
    {
        TDBF t;
        t.SetTableName(path);
        t.AddFieldDefs(QStringLiteral("tag"), fkCharacter, 4, 0);
        t.AddFieldDefs(QStringLiteral("n"), fkNumeric, 8, 0);
        t.AddFieldDefs(QStringLiteral("pad"), fkCharacter, 200, 0);
        t.CreateTable();
        t.Close();
    }
    const int perWorker = 1500, viaTool = 40;
    const QStringList workerTags{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3"), QStringLiteral("w4")};
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QString &tag : workerTags) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QStringLiteral(XR_BIN_DIR "/dbf_append_worker"),
                            {path, tag, QString::number(perWorker)});
    }
    procs.push_back(std::make_unique<QProcess>());
    procs.back()->start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("i=1; while [ $i -le %1 ]; do \"$0\" append \"$1\" x $i || exit 1; i=$((i+1)); done")
                             .arg(viaTool),
                         QStringLiteral(XR_BIN_DIR "/xrdbf"), path});
    for (auto &p : procs)
        ASSERT_TRUE(p->waitForStarted(10000));

    // Every record a reader finds counted is finished.
    int reads = 0, unfinished = 0;
    const auto running = [&] {
        for (auto &p : procs)
            if (p->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    QDeadlineTimer deadline(300000);
    while (running() && !deadline.hasExpired()) {
        TDBF t;
        t.SetTableName(path);
        t.Open();
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.GoToRecord(i);
            if (t.GetFieldData(1).isEmpty() || t.GetFieldData(2).isEmpty())
                ++unfinished;
        }
        t.Close();
        ++reads;
        for (auto &p : procs)
            p->waitForFinished(0);
        QThread::msleep(5);
    }
    for (auto &p : procs) {
        if (p->state() != QProcess::NotRunning) {
            ASSERT_TRUE(p->waitForFinished(60000));
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(unfinished, 0) << "unfinished records seen in " << reads << " reads";

    // Each writer's records once each, in its own order.
    const int total = int(workerTags.size()) * perWorker + viaTool;
    std::map<QString, std::vector<int>> byTag;
    {
        TDBF t;
        t.SetTableName(path);
        t.Open();
        ASSERT_EQ(t.RecordCount(), total);
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.GoToRecord(i);
            byTag[t.GetFieldData(1)].push_back(t.GetFieldData(2).toInt());
        }
        t.Close();
    }
    std::map<QString, std::vector<int>> expected;
    for (const QString &tag : workerTags)
        for (int i = 1; i <= perWorker; ++i)
            expected[tag].push_back(i);
    for (int i = 1; i <= viaTool; ++i)
        expected[QStringLiteral("x")].push_back(i);
    EXPECT_TRUE(byTag == expected) << "records lost, doubled or out of their writer's order";
    expectWholeTable(readAll(path), total, 1 + 4 + 8 + 200, 32 * 4 + 1);

    // An independent reader agrees.
    const ToolResult r = RunPython(QStringLiteral("import sys, collections, dbfread\n"
                                                "t = dbfread.DBF(sys.argv[1])\n"
                                                "rows = list(t)\n"
                                                "c = collections.Counter(r['TAG'] for r in rows)\n"
                                                "print(len(rows), len(set((r['TAG'], r['N']) for r in rows)),\n"
                                                "      ' '.join('%s=%d' % kv for kv in sorted(c.items())))\n"),
                                 {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("%1 %1 w1=%2 w2=%2 w3=%2 w4=%2 x=%3").arg(total).arg(perWorker).arg(viaTool));
}

TEST(DbfAppend, CancelDropsWhatIsNotWrittenAndNothingElse)
{
    // A table of two records; each case works on it and ends with Cancel (or two), then
    // Close. What the file holds afterwards, and where the instance stands after Cancel.
    struct Case {
        const char *label;
        std::function<void(TDBF &)> before; // what happens before Cancel
        int cancels;
        int recordCountAfter, recNoAfter;
        QString currentTag;    // field 1 of the buffer after Cancel
        QStringList expected;  // the file's records after Close
    };
    const std::vector<Case> cases = {
        {"after Append and values", [](TDBF &t) { t.Append(); t.SetFieldData(1, "new"); }, 1, 2, 1, "r1", {"r1", "r2"}},
        {"after Append from record 2",
         [](TDBF &t) { t.Last(); t.Append(); t.SetFieldData(1, "new"); }, 1, 2, 2, "r2", {"r1", "r2"}},
        {"after Append whose filling failed",
         [](TDBF &t) {
             t.Append();
             t.SetFieldData(1, "half");
             EXPECT_THROW(t.SetFieldData(2, "12x"), ED);
         },
         1, 2, 1, "r1", {"r1", "r2"}},
        {"after Post", [](TDBF &t) { t.Append(); t.SetFieldData(1, "new"); t.Post(); }, 1, 3, 3, "new", {"r1", "r2", "new"}},
        {"twice", [](TDBF &t) { t.Append(); t.SetFieldData(1, "new"); }, 2, 2, 1, "r1", {"r1", "r2"}},
        {"with no append, values on a record", [](TDBF &t) { t.SetFieldData(1, "chg"); }, 1, 2, 1, "r1", {"r1", "r2"}},
        {"with nothing pending", [](TDBF &) {}, 1, 2, 1, "r1", {"r1", "r2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbf"));
        writeAll(path, rawTable(kFields, {record("r1", 1), record("r2", 2)}));
        TDBF t;
        t.SetTableName(path);
        t.Open();
        c.before(t);
        const QByteArray beforeCancel = readAll(path);
        for (int i = 0; i < c.cancels; ++i)
            t.Cancel();
        EXPECT_EQ(readAll(path), beforeCancel) << "Cancel writes nothing";
        EXPECT_EQ(t.RecordCount(), c.recordCountAfter);
        EXPECT_EQ(t.RecNo(), c.recNoAfter);
        EXPECT_FALSE(t.Modified());
        EXPECT_EQ(t.GetFieldData(1), c.currentTag);
        t.Close();
        EXPECT_EQ(tags(path), c.expected);
        expectWholeTable(readAll(path), int(c.expected.size()), kRecord, kHeader);
        if (c.expected.size() == 2) {
            EXPECT_EQ(readAll(path), beforeCancel) << "the table byte for byte as before";
        }
    }

    // A closed table and an empty one: nothing to drop.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.dbf"));
    writeAll(path, rawTable(kFields, {}));
    const QByteArray empty = readAll(path);
    TDBF t;
    EXPECT_NO_THROW(t.Cancel());
    t.SetTableName(path);
    t.Open();
    t.Append();
    t.SetFieldData(1, QStringLiteral("new"));
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.RecNo(), 0);
    t.Post(); // nothing to write on an empty table
    t.Close();
    EXPECT_EQ(readAll(path), empty);
}

TEST(DbfAppend, CancelLeavesAnotherAppendersRecordAlone)
{
    // Another instance and another process append while this one holds a reservation
    // it then drops: their records stay, whole, and no place is left empty.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    writeAll(path, rawTable(kFields, {record("r1", 1)}));
    TDBF mine, other;
    mine.SetTableName(path);
    other.SetTableName(path);
    mine.Open();
    other.Open();
    mine.Append();
    other.Append();
    mine.SetFieldData(1, QStringLiteral("mine"));
    other.SetFieldData(1, QStringLiteral("oth"));
    other.Post();
    QProcess worker;
    worker.start(QStringLiteral(XR_BIN_DIR "/dbf_append_worker"), {path, QStringLiteral("w"), QStringLiteral("2")});
    ASSERT_TRUE(worker.waitForFinished(30000));
    ASSERT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();
    mine.Cancel();
    mine.Close();
    other.Close();
    EXPECT_EQ(tags(path), (QStringList{"r1", "oth", "w", "w"}));
    expectWholeTable(readAll(path), 4, kRecord, kHeader);

    // The same instance appends again afterwards: its record goes after theirs.
    mine.Open();
    mine.Append();
    mine.SetFieldData(1, QStringLiteral("next"));
    mine.Post();
    EXPECT_EQ(mine.RecNo(), 5);
    mine.Close();
    EXPECT_EQ(tags(path), (QStringList{"r1", "oth", "w", "w", "next"}));
}

TEST(DbfAppend, AFailedBodyOfTheTableWalkPublishesNothing)
{
    // The one place that closes a table after an error drops the unfinished record.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    writeAll(path, rawTable(kFields, {record("r1", 1)}));
    const QByteArray before = readAll(path);
    TDBF t;
    const auto report = xr::storage::WithSharedTable(t, path, [&](xr::storage::WalkReport &) {
        t.Append();
        t.SetFieldData(1, QStringLiteral("half"));
        t.SetFieldData(2, QStringLiteral("12x"));
    });
    EXPECT_TRUE(report.opened);
    EXPECT_TRUE(report.error.startsWith(QStringLiteral("SetFieldData: Ошибка данных"))) << report.error.toStdString();
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(readAll(path), before);
}
