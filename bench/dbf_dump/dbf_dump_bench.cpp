// Dump of the store's goods catalogue with 100,000 records (11 fields, code page 866,
// about 18 MB): the loop that `xrdbf dump` runs, and the tool run as a process.
#include "BenchCatalogue.h"
#include "DBF.h"
#include "XrDbfTool.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRecords = 100000;

struct Catalogue {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("database.dbf"));

    Catalogue()
    {
        xr::bench::WriteCatalogue(path, kRecords);
        // A copy for timing the tool by hand: XR_BENCH_CATALOGUE=/some/where.dbf
        const QString keep = qEnvironmentVariable("XR_BENCH_CATALOGUE");
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(path, keep);
        }
    }
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

// The dump loop of `xrdbf dump`, output to /dev/null.
void BM_DumpLoop(benchmark::State &state)
{
    const QString path = catalogue().path;
    FILE *null = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        TDBF t;
        t.SetTableName(path);
        t.Open();
        xrdbf::Utf8Out out(null);
        xrdbf::dumpRecords(t, out);
        out.flush();
        t.Close();
    }
    std::fclose(null);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DumpLoop)->Unit(benchmark::kMillisecond);

// Walking and reading every field without writing anything: the component alone.
void BM_WalkAndRead(benchmark::State &state)
{
    const QString path = catalogue().path;
    for (auto _ : state) {
        TDBF t;
        t.SetTableName(path);
        t.Open();
        QString v;
        qsizetype chars = 0;
        const int records = t.RecordCount(), fields = t.FieldCount();
        t.First();
        for (int r = 0; r < records; ++r) {
            for (int f = 1; f <= fields; ++f) {
                t.GetFieldData(f, v);
                chars += v.size();
            }
            t.Next();
        }
        benchmark::DoNotOptimize(chars);
        t.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkAndRead)->Unit(benchmark::kMillisecond);

// The tool end to end: `xrdbf dump` started as a process, output to /dev/null.
void BM_XrdbfProcess(benchmark::State &state)
{
    const QString path = catalogue().path;
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(XR_BIN_DIR "/xrdbf"), {QStringLiteral("dump"), path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("xrdbf dump failed");
            break;
        }
    }
}
BENCHMARK(BM_XrdbfProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
