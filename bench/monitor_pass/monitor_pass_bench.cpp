// One monitor pass over 45 registers with the console's own timings (100 ms wait,
// 120 ms pause): all answering (127.0.0.1 to 127.0.0.45), and none answering (the same
// addresses inside a network namespace that ignores echo requests).
// The pass must stay under 10 s; the 3 s pause between passes comes on top.
#include "NetTestSupport.h"
#include "Tping.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

TSettings fortyFiveRegisters() {
    TSettings s;
    s.FtpHost = "127.0.0.1";
    s.FtpPort = ClosedPort(); // Internet check refused at once: the pass is the pings
    int host = 1;
    for (int n = 1; n <= 5; ++n) {
        s.Mag[n].Num = n;
        s.Mag[n].Name = "Магазин ХР";
        s.Mag[n].FtpDir = QString("shop%1").arg(n);
        for (int i = 1; i <= 9; ++i)
            s.Mag[n].PosDir[i] = QString("127.0.0.%1").arg(host++);
    }
    return s;
}

void runPass(benchmark::State &bs, const TSettings &s) {
    TMonitorState state;
    Tping ping(state, s); // the console's timings
    for (auto _ : bs) {
        const auto start = std::chrono::steady_clock::now();
        ping.Pass();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        bs.SetIterationTime(took.count());
        bs.counters["pass_s"] = took.count();
    }
    const TMonitorSnapshot snap = state.Snapshot();
    int on = 0;
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 9; ++i)
            on += snap.PosStatus[n][i].endsWith(QStringLiteral("включена"));
    bs.counters["registers_on"] = on;
    bs.counters["bound_s"] = 10.0;
}

void BM_PassAllAnswering(benchmark::State &bs) { runPass(bs, fortyFiveRegisters()); }

void BM_PassNoneAnswering(benchmark::State &bs) {
    NetNs ns;
    if (!ns.ok() || !ns.sysctl("net.ipv4.icmp_echo_ignore_all", "1")) {
        bs.SkipWithError("network namespaces not available");
        for (auto _ : bs) {
        }
        return;
    }
    const TSettings s = fortyFiveRegisters();
    ns.run([&] { runPass(bs, s); });
}

BENCHMARK(BM_PassAllAnswering)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassNoneAnswering)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
