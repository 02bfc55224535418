// The orders list's load timer over 5,000 order files of about 1 KB (the folder scanned,
// every header read, the grid filled and drawn). Bound: 0.5 s.
#include "CodePage.h"
#include "TStringGrid.h"
#include "prikazi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_OrdersList(benchmark::State &state)
{
    QTemporaryDir desktop;
    // The desktop is pointed at the temporary folder; the order files are written under it.
    qputenv("XR_DESKTOP_DIR", desktop.path().toLocal8Bit());
    const QString folder = desktop.filePath(QStringLiteral("Приказы_Одежда"));
    QDir().mkpath(folder);
    for (int i = 1; i <= state.range(0); ++i) {
        // The day of the month is i % 28 + 1, padded to two digits, so it stays 01..28: i = 27
        // gives 28, i = 28 gives 01.
        QString text = QStringLiteral("ООО \"Одежда\"\r\nПриказ № %1 от %2.03.2008 г. В связи с инвентаризацией\r\n")
                           .arg(i)
                           .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        // The body line repeats until the text reaches 1000 characters, so each file is about 1
        // KB.
        while (text.size() < 1000)
            text += QStringLiteral("Приказываю провести инвентаризацию товара в торговом зале и на складе.\r\n");
        // Numbers padded to seven digits, such as t0000042.txt, keep name order equal to number
        // order.
        QFile f(folder + QStringLiteral("/t%1.txt").arg(i, 7, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(*xr::platform::encode(text, xr::platform::CodePage::Win1251));
    }
    TForm10 list;
    list.show();
    // The window is made once; each iteration times one load tick plus the event pass that draws
    // the grid.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.Timer1Timer();
        QApplication::processEvents();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        state.counters["s"] = s;
    }
    state.counters["rows"] = list.sg1->RowCount() - 1;
    state.counters["bound_s"] = 0.5;
}
BENCHMARK(BM_OrdersList)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
