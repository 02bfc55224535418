// One flag-file poller decision over mail tables of 10,000 records each, with no flag
// file and nothing unread or unsent: once with both tables walked whole (a tick after
// they changed), once as the console ticks while they stay as they were (the counts
// kept by their file stamps).
#include "DBF.h"
#include "Supervision.h"
#include "TableStamp.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void makeTable(const QString &name, int fields, int records)
{
    TDBF t;
    t.SetTableName(name);
    t.AddFieldDefs(QStringLiteral("NAME"), fkCharacter, 20, 0);
    t.AddFieldDefs(QStringLiteral("SUBJECT"), fkCharacter, 100, 0);
    t.AddFieldDefs(QStringLiteral("DATE"), fkCharacter, 20, 0);
    if (fields == 4)
        t.AddFieldDefs(QStringLiteral("READ"), fkCharacter, 1, 0);
    t.CreateTable();
    for (int r = 0; r < records; ++r) {
        t.Append();
        t.SetFieldData(1, QStringLiteral("messg%1.zip").arg(r % 100000, 5, 10, QLatin1Char('0')));
        t.SetFieldData(2, QStringLiteral("Приказ по магазину номер %1").arg(r));
        t.SetFieldData(3, QStringLiteral("05.12.2006 21:15:03"));
        t.SetFieldData(fields, QStringLiteral("1"));
    }
    t.Post();
    t.Close();
}

// A store folder, made the current folder, with both mail tables of `records` records,
// their times a minute back (tables nobody wrote lately).
struct MailStore {
    QTemporaryDir dir;
    QString cwd = QDir::currentPath();

    explicit MailStore(int records)
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("base"));
        makeTable(QStringLiteral("base/mail_down.dbf"), 4, records);
        makeTable(QStringLiteral("base/mail_up.dbf"), 3, records);
        for (const char *t : {"base/mail_down.dbf", "base/mail_up.dbf"}) {
            const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
            ::utimensat(AT_FDCWD, t, times, 0);
        }
    }
    ~MailStore() { QDir::setCurrent(cwd); }
};

namespace sv = xr::supervision;

void BM_PollerTick(benchmark::State &state)
{
    MailStore store(int(state.range(0)));
    TDBF dbf3;
    for (auto _ : state) {
        const sv::Hint hint = sv::PollerHint(
            sv::ReadFlagFiles(), false, [&] { return sv::CountUnread(dbf3); }, [&] { return sv::CountUnsent(dbf3); });
        benchmark::DoNotOptimize(hint.row);
    }
}
BENCHMARK(BM_PollerTick)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PollerTickTablesUnchanged(benchmark::State &state)
{
    MailStore store(int(state.range(0)));
    TDBF dbf3;
    xr::storage::StampedValue<int> unread, unsent;
    for (auto _ : state) {
        const sv::Hint hint = sv::PollerHint(
            sv::ReadFlagFiles(), false,
            [&] { return unread.Get(xr::exchange::MailDownTable, [&] { return sv::CountUnread(dbf3); }); },
            [&] { return unsent.Get(xr::exchange::MailUpTable, [&] { return sv::CountUnsent(dbf3); }); });
        benchmark::DoNotOptimize(hint.row);
    }
}
BENCHMARK(BM_PollerTickTablesUnchanged)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
