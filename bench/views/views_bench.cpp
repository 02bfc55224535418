// The views over large tables, each figure printed next to its bound at the end:
//  - the catalogue window over 100,000 goods (11 fields, code page 866, like the demo's):
//    the fill on opening, against `xrdbf dump` of the same table; the step search, the
//    substring search over the snapshot, the barcode lookup; the memory the open
//    window adds;
//  - the report and receipt statistics over 10,000 reports and 10,000 receipts.
// Windows run under the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "BenchCatalogue.h"
#include "BenchFigures.h"
#include "BenchMemory.h"
#include "DbfFixture.h"
#include "Gvar.h"
#include "TStringGrid.h"
#include "Unit3.h"
#include "Unit4.h"
#include "nomencl.h"
#include "serch.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr int kGoods = 100000;
constexpr int kReports = 10000;
constexpr int kReceipts = 10000;

using dbftest::RawField;
using namespace xr::bench;

QByteArray dbfDate(int daysAfter) { return QDate(2006, 1, 1).addDays(daysAfter).toString("yyyyMMdd").toLatin1(); }

// base\upload.dbf: 10,000 reports, 2,500 per register, every other one sent.
void writeUpload()
{
    const std::vector<RawField> fields = {{"OTCHET", 'C', 20}, {"DATE", 'D', 8}, {"STATUS", 'C', 1}, {"SUMMA", 'N', 12, 2}};
    std::vector<QByteArray> records;
    for (int i = 0; i < kReports; ++i)
        records.push_back(FixedRecord(fields)
                              .left(QStringLiteral("1%1%2").arg(i % 4 + 1).arg(i, 6, 10, QLatin1Char('0')).toLatin1())
                              .left(dbfDate(i % 700))
                              .left(i % 2 ? "1" : "0")
                              .right("1234.50")
                              .bytes());
    dbftest::writeAll(QStringLiteral("base/upload.dbf"), dbftest::rawTable(fields, records));
}

// base\download.dbf: 10,000 receipts, loaded by some registers.
void writeDownload()
{
    const std::vector<RawField> fields = {{"POSTUP", 'C', 20}, {"DATE", 'D', 8},   {"KASSA1", 'C', 1},
                                          {"KASSA2", 'C', 1},  {"KASSA3", 'C', 1}, {"KASSA4", 'C', 1}};
    std::vector<QByteArray> records;
    for (int i = 0; i < kReceipts; ++i)
        records.push_back(FixedRecord(fields)
                              .left(QStringLiteral("ПС%1").arg(i, 6, 10, QLatin1Char('0')).toLatin1())
                              .left(dbfDate(i % 700))
                              .left("2")
                              .left(i % 2 ? "3" : "1")
                              .left(i % 3 ? "" : "2")
                              .left("")
                              .bytes());
    dbftest::writeAll(QStringLiteral("base/download.dbf"), dbftest::rawTable(fields, records));
}

// The store folder of the run (the current folder) with its tables.
struct Store {
    QTemporaryDir dir;
    Store()
    {
        QDir::setCurrent(dir.path());
        QDir().mkdir(QStringLiteral("base"));
        WriteCatalogue(QStringLiteral("base/database.dbf"), kGoods);
        writeUpload();
        writeDownload();
    }
};
Store &store()
{
    static Store s;
    return s;
}

// ---- timing -------------------------------------------------------------------

// The median of a benchmark's iterations, in milliseconds.
class Timings {
public:
    void start() { timer_.start(); }
    void stop() { ms_.push_back(double(timer_.nsecsElapsed()) / 1e6); }
    double median()
    {
        std::sort(ms_.begin(), ms_.end());
        return ms_.empty() ? 0 : ms_[ms_.size() / 2];
    }

private:
    QElapsedTimer timer_;
    std::vector<double> ms_;
};

// Runs the body once per iteration, timing it (events it causes, such as painting the
// grid, included).
template <class Body>
double timeIterations(benchmark::State &state, Body &&body)
{
    Timings t;
    for (auto _ : state) {
        t.start();
        body();
        QCoreApplication::processEvents();
        t.stop();
    }
    return t.median();
}

// The catalogue window as the user has it: shown, loaded, the search window beside it.
struct Catalogue {
    TForm8 form;
    TForm9 search;
    Catalogue()
    {
        store();
        form.SetSearchWindow(&search);
        form.show();
        form.OpenFromMenu();
        form.Timer1Timer();
        QCoreApplication::processEvents();
    }
};

// ---- catalogue ----------------------------------------------------------------

// First, in a fresh process: what the open window adds (heap in use and resident size),
// and what the search snapshot adds on top.
void BM_CatalogueMemory(benchmark::State &state)
{
    store();
    for (auto _ : state) {
        TrimHeap();
        const double heap0 = HeapInUseMb(), rss0 = ResidentKb() / 1024.0;
        {
            TForm8 form;
            form.show();
            form.OpenFromMenu();
            form.Timer1Timer();
            QCoreApplication::processEvents();
            const double heap1 = HeapInUseMb(), rss1 = ResidentKb() / 1024.0;
            RecordFigure(state, "catalogue window open, heap growth", heap1 - heap0, 60, "MB");
            RecordFigure(state, "catalogue window open, resident growth", rss1 - rss0, 60, "MB", "MB_rss");
            form.Button5Click(); // the snapshot only: no search window
            RecordFigure(state, "catalogue window, search snapshot on top (heap)", HeapInUseMb() - heap1, 0, "MB", "MB_snapshot");
        }
        CatalogueSnapshot() = {};
    }
}
BENCHMARK(BM_CatalogueMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// `xrdbf dump` of the same table, as a process writing to /dev/null.
void BM_XrdbfDump(benchmark::State &state)
{
    store();
    const double ms = timeIterations(state, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(XR_BIN_DIR "/xrdbf"), {QStringLiteral("dump"), QStringLiteral("base/database.dbf")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("xrdbf dump failed");
    });
    RecordFigure(state, "xrdbf dump, 100,000 goods", ms, 0, "ms");
}
BENCHMARK(BM_XrdbfDump)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the window: the load timer's tick fills the grid and lists record 1's barcodes.
void BM_CatalogueFill(benchmark::State &state)
{
    Catalogue c;
    const double ms = timeIterations(state, [&] { c.form.Timer1Timer(); });
    RecordFigure(state, "catalogue fill, 100,000 goods", ms, 300, "ms");
    const auto dump = FigureValue("xrdbf dump, 100,000 goods");
    if (dump && *dump > 0)
        SetFigure("catalogue fill / xrdbf dump", ms / *dump, 6, "x");
}
BENCHMARK(BM_CatalogueFill)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Step search over every row without a match (the longest there is), all three
// choices checked, down from row 1 and up from the last row.
void BM_StepSearch(benchmark::State &state)
{
    Catalogue c;
    c.form.Edit1->setText(QStringLiteral("Ёжик"));
    const bool down = state.range(0) == 0;
    const double ms = timeIterations(state, [&] {
        c.form.sg1->SelectRow(down ? 1 : c.form.sg1->RowCount() - 1);
        down ? c.form.Button3Click() : c.form.Button4Click();
    });
    RecordFigure(state, down ? "step search down, 100,000 rows" : "step search up, 100,000 rows", ms, 20, "ms");
}
BENCHMARK(BM_StepSearch)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exact barcode lookup (Enter in the search box) of goods deep in the catalogue.
void BM_BarcodeLookup(benchmark::State &state)
{
    Catalogue c;
    c.form.Edit1->setText(QString::number(4600000000000LL + 77777 * 37LL));
    const double ms = timeIterations(state, [&] {
        c.form.sg1->SelectRow(1);
        c.form.Edit1ReturnPressed();
    });
    if (c.form.sg1->Row() != 77778)
        state.SkipWithError("the lookup did not find the goods");
    RecordFigure(state, "barcode lookup, 100,000 goods", ms, 20, "ms");
}
BENCHMARK(BM_BarcodeLookup)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The substring search over the 100,000 entries of the snapshot: a code (one result),
// and a name that one goods in five has (20,000 results in the grid).
void BM_SubstringSearch(benchmark::State &state)
{
    Catalogue c;
    c.form.Edit1->setText(state.range(0) == 0 ? QStringLiteral("177777") : QStringLiteral("МОЛОКО"));
    c.form.Button5Click();
    c.search.Timer1->stop();
    const double ms = timeIterations(state, [&] { c.search.Button2Click(); });
    state.counters["results"] = c.search.sg1->RowCount() - 1;
    RecordFigure(state,
           state.range(0) == 0 ? "substring search, 100,000 entries, 1 result"
                               : "substring search, 100,000 entries, 20,000 results",
           ms, state.range(0) == 0 ? 50 : 0, "ms");
}
BENCHMARK(BM_SubstringSearch)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- statistics ---------------------------------------------------------------

// Opening a statistics window: the menu's reset and the load timer's tick.
template <class Form>
void statistics(benchmark::State &state, const char *what, void (Form::*tick)())
{
    store();
    Form form;
    const double ms = timeIterations(state, [&] {
        form.OpenFromMenu();
        (form.*tick)();
    });
    RecordFigure(state, what, ms, 200, "ms");
}
void BM_ReportStatistics(benchmark::State &state)
{
    statistics<TForm3>(state, "report statistics, 10,000 reports", &TForm3::Timer2Timer);
}
void BM_ReceiptStatistics(benchmark::State &state)
{
    statistics<TForm4>(state, "receipt statistics, 10,000 receipts", &TForm4::Timer1Timer);
}
BENCHMARK(BM_ReportStatistics)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiptStatistics)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
