// Dump of the store's goods catalogue with 100,000 records (11 fields, code page 866,
// about 18 MB): the loop that `xrdbf dump` runs, the tool run as a process, and shapelib's
// dbfdump of the same file beside it.
#include "BenchCatalogue.h"
#include "BenchFigures.h"
#include "DBF.h"
#include "XrDbfTool.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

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

// CPU time (user + system) of one run of a program, output to /dev/null; negative when
// it could not be run or failed. CPU time rather than wall time, so the comparison of two
// tools holds on a busy machine.
double childCpuMs(const QString &program, const QStringList &args)
{
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
}

double medianCpuMs(benchmark::State &state, const QString &program, const QStringList &args)
{
    std::vector<double> runs;
    for (auto _ : state) {
        const double ms = childCpuMs(program, args);
        if (ms < 0) {
            state.SkipWithError(("could not run " + program.toStdString()).c_str());
            return -1;
        }
        runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? -1 : runs[runs.size() / 2];
}

// The tool end to end: `xrdbf dump` started as a process, output to /dev/null.
void BM_XrdbfProcess(benchmark::State &state)
{
    const double ms = medianCpuMs(state, QStringLiteral(XR_BIN_DIR "/xrdbf"), {QStringLiteral("dump"), catalogue().path});
    if (ms >= 0)
        xr::bench::RecordFigure(state, "xrdbf dump, 100,000 goods (CPU)", ms, 0, "ms");
}
BENCHMARK(BM_XrdbfProcess)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same table dumped by shapelib's dbfdump (Debian's shapelib), for comparison.
void BM_ShapelibDbfdump(benchmark::State &state)
{
    const QString dbfdump = QStandardPaths::findExecutable(QStringLiteral("dbfdump"));
    if (dbfdump.isEmpty()) {
        state.SkipWithError("dbfdump (shapelib) is not installed");
        return;
    }
    const double ms = medianCpuMs(state, dbfdump, {catalogue().path});
    if (ms < 0)
        return;
    xr::bench::RecordFigure(state, "shapelib dbfdump, 100,000 goods (CPU)", ms, 0, "ms");
    if (const auto xr = xr::bench::FigureValue("xrdbf dump, 100,000 goods (CPU)"); xr && *xr > 0)
        xr::bench::SetFigure("shapelib dbfdump / xrdbf dump (at least 15)", ms / *xr, 0, "x");
}
BENCHMARK(BM_ShapelibDbfdump)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = xr::bench::FigureValue("shapelib dbfdump / xrdbf dump (at least 15)");
    const bool ok = xr::bench::PrintFigures();
    if (ratio && *ratio < 15) {
        std::printf("xrdbf dump is only %.1f x faster than shapelib's dbfdump (at least 15 x)\n", *ratio);
        return 1;
    }
    return ok ? 0 : 1;
}
