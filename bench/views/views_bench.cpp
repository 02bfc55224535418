// The views over large tables, each figure printed next to its bound at the end:
//  - the catalogue window over 100,000 goods (11 fields, code page 866, like the demo's):
//    the fill on opening, against `xrdbf dump` of the same table; the step search, the
//    substring search over the snapshot, the barcode lookup; the memory the open
//    window adds;
//  - the report and receipt statistics over 10,000 reports and 10,000 receipts.
// Windows run under the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "CodePage.h"
#include "DbfFixture.h"
#include "Gvar.h"
#include "TStringGrid.h"
#include "Unit3.h"
#include "Unit4.h"
#include "nomencl.h"
#include "serch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kGoods = 100000;
constexpr int kReports = 10000;
constexpr int kReceipts = 10000;

using dbftest::RawField;

QByteArray oem(const QString &s) { return xr::platform::encode(s, xr::platform::CodePage::Dos866).value(); }

// One record of fixed-width fields; the deletion flag is a blank.
class Record {
public:
    explicit Record(const std::vector<RawField> &fields) : fields_(fields) { bytes_ = " "; }
    Record &left(const QByteArray &v)
    {
        bytes_ += v.leftJustified(fields_[next_++].width, ' ', true);
        return *this;
    }
    Record &right(const QByteArray &v)
    {
        bytes_ += v.rightJustified(fields_[next_++].width, ' ', true);
        return *this;
    }
    QByteArray bytes() const { return bytes_; }

private:
    const std::vector<RawField> &fields_;
    QByteArray bytes_;
    size_t next_ = 0;
};

QByteArray dbfDate(int daysAfter) { return QDate(2006, 1, 1).addDays(daysAfter).toString("yyyyMMdd").toLatin1(); }

// base\database.dbf: 100,000 goods, code page 866, barcodes in fields 6 (all), 7 (every
// second) and 8 (every fifth).
void writeCatalogue()
{
    const std::vector<RawField> fields = {{"KOD", 'C', 10},  {"NAME", 'C', 80}, {"CENA", 'N', 10, 2},
                                          {"DATA", 'D', 8},  {"ED", 'C', 5},    {"SHK1", 'C', 13},
                                          {"SHK2", 'C', 13}, {"SHK3", 'C', 13}, {"SHK4", 'C', 13},
                                          {"SHK5", 'C', 13}, {"OTDEL", 'N', 3}};
    static const char *const words[] = {"Молоко", "пастеризованное", "Хлеб", "ржаной", "Сыр", "Российский",
                                        "Колбаса", "докторская", "Масло", "сливочное", "Кефир", "Сметана",
                                        "Чай", "черный", "Кофе", "молотый", "Печенье", "овсяное", "Сок", "яблочный"};
    static const char *const units[] = {"шт", "кг", "л", "уп"};
    std::vector<QByteArray> records;
    records.reserve(kGoods);
    for (int i = 0; i < kGoods; ++i) {
        QString name;
        for (int w = 0; w < 4; ++w)
            name += QString::fromUtf8(words[(i * 7 + w * 13) % 20]) + u' ';
        name += QStringLiteral("%1 г").arg(i % 1000);
        records.push_back(Record(fields)
                              .left(QByteArray::number(100000 + i))
                              .left(oem(name))
                              .right(QByteArray::number((i % 5000) * 1.25 + 0.99, 'f', 2))
                              .left(dbfDate(i % 3000))
                              .left(oem(QString::fromUtf8(units[i % 4])))
                              .left(QByteArray::number(4600000000000LL + i * 37LL))
                              .left(i % 2 ? QByteArray::number(2000000000000LL + i) : QByteArray())
                              .left(i % 5 ? QByteArray() : QByteArray::number(2900000000000LL + i))
                              .left({})
                              .left({})
                              .right(QByteArray::number(i % 6 + 1))
                              .bytes());
    }
    dbftest::writeAll(QStringLiteral("base/database.dbf"), dbftest::rawTable(fields, records, 0x26));
}

// base\upload.dbf: 10,000 reports, 2,500 per register, every other one sent.
void writeUpload()
{
    const std::vector<RawField> fields = {{"OTCHET", 'C', 20}, {"DATE", 'D', 8}, {"STATUS", 'C', 1}, {"SUMMA", 'N', 12, 2}};
    std::vector<QByteArray> records;
    for (int i = 0; i < kReports; ++i)
        records.push_back(Record(fields)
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
        records.push_back(Record(fields)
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
        writeCatalogue();
        writeUpload();
        writeDownload();
    }
};
Store &store()
{
    static Store s;
    return s;
}

// ---- figures and their bounds -------------------------------------------------

struct Figure {
    double value;
    double bound; // 0: no bound, shown for comparison
    const char *unit;
};
// Also a counter of the benchmark's own line: `counter` (and bound_`counter`).
std::map<std::string, Figure> &figures()
{
    static std::map<std::string, Figure> f;
    return f;
}
void record(benchmark::State &state, const std::string &what, double value, double bound, const char *unit,
            const char *counter = nullptr)
{
    figures()[what] = {value, bound, unit};
    const std::string name = counter ? counter : unit;
    state.counters[name] = value;
    if (bound > 0)
        state.counters["bound_" + name] = bound;
}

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

double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}
double rssMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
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
        malloc_trim(0);
        const double heap0 = heapMb(), rss0 = rssMb();
        {
            TForm8 form;
            form.show();
            form.OpenFromMenu();
            form.Timer1Timer();
            QCoreApplication::processEvents();
            const double heap1 = heapMb(), rss1 = rssMb();
            record(state, "catalogue window open, heap growth", heap1 - heap0, 60, "MB");
            record(state, "catalogue window open, resident growth", rss1 - rss0, 60, "MB", "MB_rss");
            form.Button5Click(); // the snapshot only: no search window
            record(state, "catalogue window, search snapshot on top (heap)", heapMb() - heap1, 0, "MB", "MB_snapshot");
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
    record(state, "xrdbf dump, 100,000 goods", ms, 0, "ms");
}
BENCHMARK(BM_XrdbfDump)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening the window: the load timer's tick fills the grid and lists record 1's barcodes.
void BM_CatalogueFill(benchmark::State &state)
{
    Catalogue c;
    const double ms = timeIterations(state, [&] { c.form.Timer1Timer(); });
    record(state, "catalogue fill, 100,000 goods", ms, 300, "ms");
    const auto dump = figures().find("xrdbf dump, 100,000 goods");
    if (dump != figures().end() && dump->second.value > 0)
        figures()["catalogue fill / xrdbf dump"] = {ms / dump->second.value, 6, "x"};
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
    record(state, down ? "step search down, 100,000 rows" : "step search up, 100,000 rows", ms, 20, "ms");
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
    record(state, "barcode lookup, 100,000 goods", ms, 20, "ms");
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
    record(state,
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
    record(state, what, ms, 200, "ms");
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

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString cwd = QDir::currentPath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir::setCurrent(cwd);

    std::printf("\n%-55s %12s %12s\n", "figure (median)", "measured", "bound");
    bool allWithin = true;
    for (const auto &[what, f] : figures()) {
        const bool within = f.bound <= 0 || f.value <= f.bound;
        allWithin = allWithin && within;
        char bound[32] = "-";
        if (f.bound > 0)
            std::snprintf(bound, sizeof bound, "%.0f %s", f.bound, f.unit);
        std::printf("%-55s %9.1f %-2s %12s %s\n", what.c_str(), f.value, f.unit, bound,
                    f.bound > 0 ? (within ? "ok" : "OVER") : "");
    }
    return allWithin ? 0 : 1;
}
