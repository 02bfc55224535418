// The goods list export of a 100,000-record catalogue (11 fields, code page 866) to all
// four registers, and `cp` copying the same bytes (the four demo.spr files) for
// comparison. Bounds: the export takes at most 1 s and at most 3 times as long as cp;
// its memory stays flat (it streams the records).
#include "CodePage.h"
#include "DBF.h"
#include "GoodsList.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <cstring>
#include <map>

namespace {

constexpr int kRecords = 100000;

// Peak resident memory since the last reset, and the reset (Linux).
long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
long currentRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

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
        writeCatalogue(dir.filePath(QStringLiteral("store/base/database.dbf")));
    }
    ~Store() { QDir::setCurrent(old); }

    // Written record by record, so building it does not raise the memory figures.
    static void writeCatalogue(const QString &path)
    {
        {
            TDBF t;
            t.SetTableName(path);
            t.AddFieldDefs(QStringLiteral("kod"), fkCharacter, 10, 0);
            t.AddFieldDefs(QStringLiteral("name"), fkCharacter, 80, 0);
            t.AddFieldDefs(QStringLiteral("price"), fkNumeric, 12, 2);
            t.AddFieldDefs(QStringLiteral("datein"), fkDate, 8, 0);
            t.AddFieldDefs(QStringLiteral("unit"), fkCharacter, 5, 0);
            for (const char *b : {"barcode", "barcode2", "barcode3", "barcode4", "barcode5"})
                t.AddFieldDefs(QString::fromLatin1(b), fkCharacter, 13, 0);
            t.AddFieldDefs(QStringLiteral("topos"), fkCharacter, 3, 0);
            t.CreateTable();
            t.Close();
        }
        static const char *const words[] = {"Молоко", "пастеризованное", "Хлеб", "ржаной", "нарезной", "Сыр",
                                            "Российский", "Колбаса", "докторская", "вареная", "Масло", "сливочное",
                                            "Кефир", "Сметана", "Чай", "черный", "листовой", "Кофе", "молотый"};
        static const char *const units[] = {"шт", "кг", "л", "уп"};
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        QByteArray header = f.read(32);
        const int headerLength = uint8_t(header[8]) | (uint8_t(header[9]) << 8);
        const int recordLength = uint8_t(header[10]) | (uint8_t(header[11]) << 8);
        header[29] = char(0x26); // names in code page 866
        const uint32_t n = kRecords;
        std::memcpy(header.data() + 4, &n, 4);
        f.seek(0);
        f.write(header);
        f.seek(headerLength);
        QByteArray rec(recordLength, ' ');
        for (int i = 0; i < kRecords; ++i) {
            QString name;
            for (int w = 0; w < 4; ++w)
                name += QString::fromUtf8(words[(i * 7 + w * 13) % 19]) + u' ';
            name += QString::number(i % 1000) + QStringLiteral(" г");
            rec.fill(' ');
            char *p = rec.data() + 1;
            auto left = [&](const QByteArray &v, int w) {
                std::memcpy(p, v.constData(), size_t(std::min<qsizetype>(v.size(), w)));
                p += w;
            };
            auto right = [&](const QByteArray &v, int w) {
                std::memcpy(p + w - v.size(), v.constData(), size_t(v.size()));
                p += w;
            };
            left(QByteArray::number(100000 + i), 10);
            left(xr::platform::encode(name.left(80), xr::platform::CodePage::Dos866).value(), 80);
            right(QByteArray::number((i % 5000) * 1.25 + 0.99, 'f', 2), 12);
            left(QDate(2006, 1, 1).addDays(i % 3000).toString(QStringLiteral("yyyyMMdd")).toLatin1(), 8);
            left(xr::platform::encode(QString::fromUtf8(units[i % 4]), xr::platform::CodePage::Dos866).value(), 5);
            left(QByteArray::number(4600000000000LL + i * 37LL), 13);               // every record
            left(i % 3 == 0 ? QByteArray::number(2000000000000LL + i) : "", 13);     // a third
            left(i % 50 == 0 ? QByteArray::number(2100000000000LL + i) : "", 13);    // a few
            left("", 13);
            left("", 13);
            left(QByteArray::number(i % 2), 3);
            f.write(rec);
        }
        f.write("\x1A");
    }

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
    // process grows while it runs (the catalogue file is about 20 MB, the output 4 x 16 MB).
    malloc_trim(0); // free memory of the set-up goes back, so it cannot hide the growth
    resetPeakRss();
    const long before = currentRssKb();
    xr::registers::ExportGoodsList(dbf, {1, 2, 3, 4});
    const long growth = peakRssKb() - before;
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
