// The goods list export of a 100,000-record catalogue (11 fields, code page 866) to all
// four registers, and `cp` copying the same bytes (the four demo.spr files) for
// comparison. Bounds: the export takes at most 1 s and at most 3 times as long as cp;
// its memory stays flat (it streams the records).
#include "BenchCatalogue.h"
#include "BenchMemory.h"
#include "DBF.h"
#include "GoodsList.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

constexpr int kRecords = 100000;

// A store with base\database.dbf and drive c:\ with pos01..pos04, plus four other
// folders for cp.
struct Store {
    QTemporaryDir dir;
    QString old = QDir::currentPath();

    Store()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("store/base"));
        for (int n = 1; n <= 4; ++n) {
            root.mkpath(QStringLiteral("c/pos/pos0%1").arg(n));
            root.mkpath(QStringLiteral("copies/pos0%1").arg(n));
        }
        qputenv("XR_DRIVE_C", dir.filePath(QStringLiteral("c")).toLocal8Bit());
        QDir::setCurrent(dir.filePath(QStringLiteral("store")));
        xr::bench::WriteCatalogue(dir.filePath(QStringLiteral("store/base/database.dbf")), kRecords);
    }
    ~Store() { QDir::setCurrent(old); }

    QString folder(const char *kind, int n) const { return dir.filePath(QStringLiteral("%1/pos0%2").arg(QLatin1String(kind)).arg(n)); }
};

Store &store()
{
    static Store s;
    return s;
}

std::map<std::string, double> g_ms; // real time per iteration, by benchmark
long g_growthKb = -1;

void BM_ExportToFourRegisters(benchmark::State &state)
{
    Store &s = store();
    TDBF dbf;
    // The first export of the process with the peak memory reset before it: how much the
    // process grows while it runs (the catalogue file is about 18 MB, the output 4 x 21 MB).
    xr::bench::TrimHeap();
    xr::bench::ResetPeakResident();
    const long before = xr::bench::ResidentKb();
    xr::registers::ExportGoodsList(dbf, {1, 2, 3, 4});
    const long growth = xr::bench::PeakResidentKb() - before;
    g_growthKb = growth;

    qint64 bytes = 0;
    for (auto _ : state) {
        const auto out = xr::registers::ExportGoodsList(dbf, {1, 2, 3, 4});
        if (!out.error.isEmpty()) {
            state.SkipWithError(out.error.toStdString().c_str());
            break;
        }
    }
    for (int n = 1; n <= 4; ++n)
        bytes += QFileInfo(s.folder("c/pos", n) + QStringLiteral("/demo.spr")).size();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bound_ms"] = 1000;
    state.counters["peak_rss_growth_kb"] = double(growth);
}
BENCHMARK(BM_ExportToFourRegisters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The same bytes (the four demo.spr files of the export) copied by cp, one process per
// register as a script would.
void BM_CpSameBytes(benchmark::State &state)
{
    Store &s = store();
    TDBF dbf;
    if (!QFile::exists(s.folder("c/pos", 1) + QStringLiteral("/demo.spr")))
        xr::registers::ExportGoodsList(dbf, {1, 2, 3, 4});
    for (auto _ : state) {
        for (int n = 1; n <= 4; ++n) {
            QProcess cp;
            cp.start(QStringLiteral("cp"), {s.folder("c/pos", n) + QStringLiteral("/demo.spr"), s.folder("copies", n)});
            if (!cp.waitForFinished(60000) || cp.exitCode() != 0) {
                state.SkipWithError("cp failed");
                return;
            }
        }
    }
}
BENCHMARK(BM_CpSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                g_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto exp = g_ms.find("BM_ExportToFourRegisters/min_time:3.000/real_time");
    const auto cp = g_ms.find("BM_CpSameBytes/min_time:3.000/real_time");
    if (exp != g_ms.end())
        std::printf("export of %d records to 4 registers: %.1f ms (bound 1000 ms); memory grew by %ld KB at most "
                    "during the first export (bound: flat, no catalogue held)\n",
                    kRecords, exp->second, g_growthKb);
    if (exp != g_ms.end() && cp != g_ms.end())
        std::printf("cp of the same bytes: %.1f ms; export / cp = %.2f (bound 3)\n", cp->second, exp->second / cp->second);
    benchmark::Shutdown();
    return 0;
}
