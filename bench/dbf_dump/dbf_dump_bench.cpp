// Dump of a goods catalogue of 100,000 records and 11 fields, marked as code page 866
// (about 17 MB): the loop that `xrdbf dump` runs, and the tool run as a process.
#include "CodePage.h"
#include "DBF.h"
#include "XrDbfTool.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRecords = 100000;

struct Catalogue {
    QTemporaryDir dir;
    QString path;

    Catalogue()
    {
        path = dir.filePath(QStringLiteral("database.dbf"));
        TDBF t;
        t.SetTableName(path);
        t.AddFieldDefs(QStringLiteral("kod"), fkCharacter, 10, 0);
        t.AddFieldDefs(QStringLiteral("name"), fkCharacter, 80, 0);
        t.AddFieldDefs(QStringLiteral("price"), fkNumeric, 12, 2);
        t.AddFieldDefs(QStringLiteral("datein"), fkDate, 8, 0);
        t.AddFieldDefs(QStringLiteral("dateprice"), fkDate, 8, 0);
        t.AddFieldDefs(QStringLiteral("barcode"), fkCharacter, 13, 0);
        t.AddFieldDefs(QStringLiteral("barcode2"), fkCharacter, 13, 0);
        t.AddFieldDefs(QStringLiteral("unit"), fkCharacter, 5, 0);
        t.AddFieldDefs(QStringLiteral("qty"), fkNumeric, 10, 3);
        t.AddFieldDefs(QStringLiteral("nds"), fkNumeric, 5, 2);
        t.AddFieldDefs(QStringLiteral("grp"), fkCharacter, 6, 0);
        t.CreateTable();
        const int headerLength = t.HeaderLength();
        const int recordLength = t.RecordLength();
        t.Close();

        // Records are written in one go (the component appends one at a time, which is
        // not what is measured here); the header gets the count and the 866 mark.
        static const char *const words[] = {"Молоко", "пастеризованное", "Хлеб", "ржаной", "нарезной",
                                            "Сыр", "Российский", "Колбаса", "докторская", "вареная",
                                            "Масло", "сливочное", "Кефир", "Сметана", "Чай", "черный",
                                            "листовой", "Кофе", "молотый", "упаковка", "весовой"};
        static const char *const units[] = {"шт", "кг", "л", "уп"};
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        QByteArray header = f.read(headerLength);
        header[29] = char(0x26);
        const uint32_t n = kRecords;
        std::memcpy(header.data() + 4, &n, 4);
        QByteArray body;
        body.reserve(qsizetype(kRecords) * recordLength + 1);
        char rec[4000];
        for (int i = 0; i < kRecords; ++i) {
            QString name;
            for (int w = 0; w < 5; ++w)
                name += QString::fromUtf8(words[(i * 7 + w * 13) % 21]) + u' ';
            name += QString::number(i % 1000) + QStringLiteral(" г");
            const QByteArray name866 = xr::platform::encode(name.left(80), xr::platform::CodePage::Dos866).value();
            const QByteArray unit866 =
                xr::platform::encode(QString::fromUtf8(units[i % 4]), xr::platform::CodePage::Dos866).value();
            std::memset(rec, ' ', sizeof rec);
            char *p = rec + 1;
            auto left = [&](const QByteArray &v, int w) {
                std::memcpy(p, v.constData(), size_t(std::min<qsizetype>(v.size(), w)));
                p += w;
            };
            auto right = [&](const QByteArray &v, int w) {
                std::memcpy(p + w - v.size(), v.constData(), size_t(v.size()));
                p += w;
            };
            left(QByteArray::number(100000 + i), 10);
            left(name866, 80);
            right(QByteArray::number((i % 5000) * 1.25 + 0.99, 'f', 2), 12);
            left(QDate(2006, 1, 1).addDays(i % 3000).toString(QStringLiteral("yyyyMMdd")).toLatin1(), 8);
            left(i % 3 ? QByteArray("20061205") : QByteArray(), 8);
            left(QByteArray::number(4600000000000LL + i * 37LL), 13);
            left(i % 2 ? QByteArray::number(2000000000000LL + i) : QByteArray(), 13);
            left(unit866, 5);
            right(QByteArray::number((i % 700) * 0.125, 'f', 3), 10);
            right(QByteArray(i % 2 ? "18.00" : "10.00"), 5);
            left(QByteArray::number(i % 97), 6);
            body.append(rec, recordLength);
        }
        body.append(char(0x1A));
        f.seek(0);
        f.write(header);
        f.write(body);
        f.close();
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
