// Reports over a large cash book, each figure printed next to its bound at the end:
//  - the cash book report of 10,000 entries (4 registers, one entry a shift): read,
//    ordered, summed and written as PDF (bound 2 s) and as CSV (bound 0.2 s);
//  - the revenue chart of 365 days x 4 registers: read, summed, built and drawn (0.3 s);
//  - the cash book window opened on 10,000 entries: the list filled (no bound; compare
//    with the figure of the window without the report group, in the README).
#include "BenchFigures.h"
#include "CashBookReport.h"
#include "CsvWriter.h"
#include "DbfFixture.h"
#include "ExchangeContract.h"
#include "ReportPdf.h"
#include "RevenueChart.h"
#include "kass_book.h"

#include <benchmark/benchmark.h>

#include <QChartView>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

using namespace xr::bench;

// A store folder (the current folder) whose cash book holds `entries` shifts of four
// registers, one a day each, ending today.
struct Store {
    explicit Store(int entries)
    {
        QDir::setCurrent(dir.path());
        QDir().mkdir("base");
        const QDate today = QDate::currentDate();
        const int days = (entries + 3) / 4;
        dbftest::Rows rows;
        for (int i = 0; i < entries; ++i) {
            const int kkm = i % 4 + 1;
            const QDate day = today.addDays(-(days - 1) + i / 4);
            rows << QStringList{QStringLiteral("ККМ %1").arg(kkm), day.toString("dd.MM.yyyy"),
                                QStringLiteral("2%1:15:00").arg(kkm - 1), QString::number(i / 4 + 1),
                                QStringLiteral("%1,50").arg(1000 * (i / 4 + 1)), QStringLiteral("12,30"),
                                QStringLiteral("5000"), QStringLiteral("%1,10").arg(20000 + i % 977),
                                QStringLiteral("0")};
        }
        std::vector<dbftest::FieldDef> defs;
        for (const char *name : xr::exchange::kassbook::FieldNames)
            defs.push_back({name, fkCharacter, 100});
        dbftest::WriteTable(QStringLiteral("base/kassbook.dbf"), defs, rows);
        from = today.addDays(-(days - 1));
    }
    QTemporaryDir dir;
    QDate from;
};

struct Timings {
    std::vector<double> ms;
    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
};

template <class Body>
double timeIterations(benchmark::State &state, Body &&body)
{
    Timings t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        body();
        QCoreApplication::processEvents();
        t.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return t.median();
}

xr::cashbook::Report readReport(const Store &s)
{
    TDBF dbf(QStringLiteral("bench"));
    const auto read = xr::services::ReadCashBook(dbf);
    return xr::cashbook::BuildReport(read.entries, {s.from, QDate::currentDate(), QString(), QStringLiteral("Магазин ХР")});
}

void BM_CashBookReportPdf(benchmark::State &state)
{
    Store s(10000);
    qint64 bytes = 0;
    const double ms = timeIterations(state, [&] {
        const QByteArray pdf = xr::services::ReportPdf(xr::cashbook::ReportPaper(readReport(s)));
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    });
    if (bytes == 0)
        state.SkipWithError("no PDF");
    RecordFigure(state, "cash book report, 10,000 entries, to PDF", ms, 2000, "ms");
}
BENCHMARK(BM_CashBookReportPdf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CashBookReportCsv(benchmark::State &state)
{
    Store s(10000);
    const double ms = timeIterations(state, [&] {
        const QByteArray csv = xr::services::CsvDocument(xr::cashbook::ReportCsvLines(readReport(s)));
        benchmark::DoNotOptimize(csv.constData());
    });
    RecordFigure(state, "cash book report, 10,000 entries, to CSV", ms, 200, "ms");
}
BENCHMARK(BM_CashBookReportCsv)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RevenueChart(benchmark::State &state)
{
    Store s(365 * 4);
    TRevenueChart w;
    w.resize(1200, 700);
    w.show();
    const QSignalBlocker a(w.DateFrom), b(w.DateTo);
    w.DateFrom->setDate(s.from);
    w.DateTo->setDate(QDate::currentDate());
    const double ms = timeIterations(state, [&] {
        w.Timer1Timer();
        const QPixmap shot = w.Chart->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    });
    if (w.Shown().days.size() != 365)
        state.SkipWithError("not 365 days");
    RecordFigure(state, "revenue chart, 365 days x 4 registers, built and drawn", ms, 300, "ms");
}
BENCHMARK(BM_RevenueChart)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CashBookWindowOpen(benchmark::State &state)
{
    Store s(10000);
    TForm15 w;
    w.Timer1->setInterval(0);
    const double ms = timeIterations(state, [&] {
        w.OpenFromMenu();
        while (w.Timer1->isActive() || w.ListBox1->count() == 0)
            QCoreApplication::processEvents();
    });
    if (w.ListBox1->count() != 10000)
        state.SkipWithError("list not filled");
    RecordFigure(state, "cash book window opened on 10,000 entries", ms, 0, "ms");
}
BENCHMARK(BM_CashBookWindowOpen)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
