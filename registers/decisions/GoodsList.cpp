#include "GoodsList.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "ExchangeContract.h"
#include "Paths.h"
#include "RegisterFiles.h"
#include "TableWalk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace xr::registers {

namespace cat = exchange::catalogue;

namespace {

// The file is Windows-1251 text: a character that code page has no place for (from a
// catalogue marked 866, the pseudographics) is an error naming it, never a silent "?".
void appendText(QStringView s, QByteArray &out)
{
    const qsizetype bad = platform::encodeAppend(s, platform::CodePage::Win1251, out);
    if (bad >= 0)
        throw std::runtime_error(QStringLiteral("В справочнике товаров есть символ \"%1\" (в тексте \"%2\"), "
                                                "которого нет в кодовой странице 1251")
                                     .arg(s.at(bad), s.toString())
                                     .toStdString());
}

void appendLiteral(const char *s, QByteArray &out) { out.append(s); }

void appendValue(const QString &v, QByteArray &out)
{
    appendText(v, out);
    out.append(';');
}

// One output of the export: demo.spr under its temporary name, until it is renamed.
struct Output {
    int n = 0;
    QString winPath; // c:\pos\pos0<N>\demo.spr
    std::unique_ptr<services::AtomicFile> file;
};

// The temporary of former versions, "demo.spr.tmp", left by an export killed half-way:
// a plain file of that name goes (a link or a folder is left alone).
void removeFormerTemporary(const QString &hostFinal)
{
    const QString former = hostFinal + QStringLiteral(".tmp");
    const QFileInfo info(former);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(former);
}

QString cannotWrite(const Output &o, const QString &why)
{
    return QStringLiteral("Не могу записать файл ") + o.winPath + QStringLiteral(": ") + why;
}

} // namespace

QByteArray GoodsListHead() { return QByteArrayLiteral("##@@&&\r\n#\r\n"); }

void AppendGoodsLines(const CatalogueValues &f, QByteArray &out)
{
    int barcodes = 0;
    for (int k = cat::FirstBarcode; k <= cat::LastBarcode; ++k)
        barcodes += f[size_t(k)].isEmpty() ? 0 : 1;

    const QString &code = f[cat::Code], &name = f[cat::Name], &price = f[cat::Price];
    appendValue(code, out);
    appendValue(f[cat::FirstBarcode], out);
    appendValue(name, out);
    appendValue(name, out);
    appendText(price, out);
    appendLiteral(";0;0;", out);
    appendText(f[cat::ExportValue], out);
    appendLiteral(";0;0;0;0;0;0;0;0;1;\r\n", out);
    if (barcodes <= 1)
        return;
    for (int k = cat::FirstBarcode + 1; k <= cat::LastBarcode; ++k) {
        const QString &barcode = f[size_t(k)];
        if (barcode.isEmpty())
            continue;
        out.append('#');
        appendValue(code, out);
        appendValue(barcode, out);
        appendValue(name, out);
        appendValue(name, out);
        appendText(price, out);
        appendLiteral(";0;0;0;0;1;\r\n", out);
    }
}

QString GoodsListPath(int n) { return exchange::RegisterExportFolder(n) + QLatin1Char('\\') + exchange::GoodsListFile; }
QString GoodsListFlagPath(int n) { return exchange::RegisterExportFolder(n) + QLatin1Char('\\') + exchange::GoodsListFlag; }

ExportOutcome ExportGoodsList(TDBF &dbf, const QList<int> &registers)
{
    ExportOutcome outcome;
    if (registers.isEmpty())
        return outcome;

    std::vector<Output> outputs; // the registers still in the export, in order
    // Register outputs[i] fails: it and those after it get nothing (their temporary files
    // go); the error is the one of the earliest register that failed.
    int failedRegister = 0;
    auto fail = [&](size_t i, const QString &error) {
        if (failedRegister == 0 || outputs[i].n < failedRegister) {
            failedRegister = outputs[i].n;
            outcome.error = error;
        }
        outputs.resize(i); // their temporaries go with them
    };
    QByteArray chunk;
    constexpr qsizetype ChunkBytes = 256 * 1024;
    auto flush = [&] {
        for (size_t i = 0; i < outputs.size(); ++i) {
            if (!outputs[i].file->write(chunk)) {
                fail(i, cannotWrite(outputs[i], outputs[i].file->error()));
                break;
            }
        }
        chunk.resize(0);
    };

    const storage::WalkReport report = storage::WithSharedTable(dbf, exchange::CatalogueTable, [&](storage::WalkReport &walk) {
        dbf.First(); // an empty catalogue ends the export here, before any file

        QList<int> chosen = registers;
        std::sort(chosen.begin(), chosen.end());
        for (int n : chosen) {
            Output o;
            o.n = n;
            o.winPath = GoodsListPath(n);
            const QString hostFinal = platform::hostPath(o.winPath);
            removeFormerTemporary(hostFinal);
            o.file = std::make_unique<services::AtomicFile>(hostFinal);
            const bool opened = o.file->open();
            const QString why = opened ? QString() : FileProblem(hostFinal, o.file->error());
            outputs.push_back(std::move(o));
            if (!opened) {
                fail(outputs.size() - 1, cannotWrite(outputs.back(), why));
                break;
            }
        }

        chunk.reserve(ChunkBytes + 4096);
        chunk = GoodsListHead();
        CatalogueValues f;
        static constexpr int fieldOrder[] = {6, 7, 8, 9, 10, 1, 2, 3, 11};
        storage::WalkRecords(dbf, [&](int) {
            if (outputs.empty())
                return false;
            for (int field : fieldOrder)
                dbf.GetFieldData(field, f[size_t(field)]);
            AppendGoodsLines(f, chunk);
            if (chunk.size() >= ChunkBytes)
                flush();
            return true;
        }, walk);
        if (!outputs.empty())
            flush();
    });
    if (!report.opened) {
        outcome.error = QStringLiteral("Не могу открыть БД ") + exchange::CatalogueTable + QLatin1Char('\n') + report.error;
        return outcome;
    }
    if (!report.error.isEmpty()) {
        // A table error (no records, too few fields) reaches every register alike.
        if (!outputs.empty())
            fail(0, report.error);
        outcome.error = report.error;
    }

    // Each complete demo.spr goes into place, then its load.flz, register by register.
    for (size_t i = 0; i < outputs.size(); ++i) {
        Output &o = outputs[i];
        if (!o.file->commit()) {
            fail(i, cannotWrite(o, o.file->error()));
            break;
        }
        QFile flag(platform::hostPath(GoodsListFlagPath(o.n)));
        if (!flag.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // demo.spr is in place but not announced; this register and the rest stop here.
            fail(i, QStringLiteral("Не могу записать файл ") + GoodsListFlagPath(o.n) + QStringLiteral(": ") +
                        flag.errorString());
            break;
        }
        flag.close();
        outcome.completed << o.n;
    }
    return outcome;
}

} // namespace xr::registers
