/*
 * Builds the benchmark goods table in two passes: the table component writes the header for
 * kFields and is closed, then the file is reopened raw. The record count and one header byte are
 * patched in, and generated records are appended one by one. kFields feeds both passes, so each
 * record's chain of left/right calls must follow its order. Any failed open, seek or write throws
 * std::runtime_error naming the path.
 */
#include "BenchCatalogue.h"

#include "CodePage.h"
#include "DBF.h"
#include "Paths.h"

#include <QDate>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace xr::bench {

namespace {

// Width and decimals are narrowed to uint8_t when handed to the component, so they must stay below
// 256.
struct Field {
    const char *name;
    TDbfFieldType type;
    int width;
    int decimals;
};
const Field kFields[] = {{"KOD", fkCharacter, 10, 0},  {"NAME", fkCharacter, 80, 0}, {"CENA", fkNumeric, 10, 2},
                         {"DATA", fkDate, 8, 0},       {"ED", fkCharacter, 5, 0},    {"SHK1", fkCharacter, 13, 0},
                         {"SHK2", fkCharacter, 13, 0}, {"SHK3", fkCharacter, 13, 0}, {"SHK4", fkCharacter, 13, 0},
                         {"SHK5", fkCharacter, 13, 0}, {"OTDEL", fkNumeric, 3, 0}};

QByteArray oem(const QString &s) { return platform::encode(s, platform::CodePage::Dos866).value(); }

[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw std::runtime_error(QStringLiteral("cannot write the catalogue %1: %2").arg(path, why).toStdString());
}

} // namespace

void WriteCatalogue(const QString &path, int records)
{
    // The header through the table component, then the count and the code page 866 mark
    // put in, and the records appended behind it.
    if (records < 0)
        cannotWrite(path, QStringLiteral("%1 records").arg(records));
    int headerLength = 0;
    {
        TDBF t;
        t.SetTableName(path);
        for (const Field &f : kFields)
            t.AddFieldDefs(QString::fromLatin1(f.name), f.type, uint8_t(f.width), uint8_t(f.decimals));
        t.CreateTable();
        headerLength = t.HeaderLength();
        t.Close();
    }
    QFile f(platform::hostPath(path));
    if (!f.open(QIODevice::ReadWrite))
        cannotWrite(path, f.errorString());
    // The dBase header holds the record count as a 32-bit number at offset 4; memcpy stores it in
    // host byte order.
    const uint32_t count = uint32_t(records);
    char countBytes[4];
    std::memcpy(countBytes, &count, 4);
    if (!f.seek(4) || f.write(countBytes, 4) != 4 || !f.seek(29) || f.write("\x26", 1) != 1 || !f.seek(headerLength))
        cannotWrite(path, f.errorString());

    static const char *const words[] = {"Молоко", "пастеризованное", "Хлеб", "ржаной", "Сыр", "Российский",
                                        "Колбаса", "докторская", "Масло", "сливочное", "Кефир", "Сметана",
                                        "Чай", "черный", "Кофе", "молотый", "Печенье", "овсяное", "Сок", "яблочный"};
    const QByteArray units[] = {oem(QStringLiteral("шт")), oem(QStringLiteral("кг")), oem(QStringLiteral("л")),
                                oem(QStringLiteral("уп"))};
    FixedRecord rec(kFields);
    for (int i = 0; i < records; ++i) {
        QString name;
        for (int w = 0; w < 4; ++w)
            name += QString::fromUtf8(words[(i * 7 + w * 13) % 20]) + u' ';
        name += QStringLiteral("%1 г").arg(i % 1000);
        rec.clear();
        // Price and department are right-justified as numbers, the rest left-justified; record 3,
        // for instance, gets price 3 * 1.25 + 0.99 = "4.74", padded to 10 characters.
        rec.left(QByteArray::number(100000 + i))
            .left(oem(name))
            .right(QByteArray::number((i % 5000) * 1.25 + 0.99, 'f', 2))
            .left(QDate(2006, 1, 1).addDays(i % 3000).toString(QStringLiteral("yyyyMMdd")).toLatin1())
            .left(units[i % 4])
            .left(QByteArray::number(4600000000000LL + i * 37LL))
            .left(i % 2 ? QByteArray::number(2000000000000LL + i) : QByteArray())
            .left(i % 5 ? QByteArray() : QByteArray::number(2900000000000LL + i))
            .left({})
            .left({})
            .right(QByteArray::number(i % 6 + 1));
        const QByteArray bytes = rec.bytes();
        if (f.write(bytes) != bytes.size())
            cannotWrite(path, f.errorString());
    }
    // 0x1A is the dBase end-of-file mark after the last record; flush reports a failed buffered
    // write before the file closes.
    if (f.write("\x1A", 1) != 1 || !f.flush())
        cannotWrite(path, f.errorString());
}

} // namespace xr::bench
