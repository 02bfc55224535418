#include "StoreTables.h"

#include "Files.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>

namespace sim {

namespace {

// The trailing false leaves the language byte alone; of the five tables, only the catalogue passes
// true.
TableDef makeUpload()
{
    return {QStringLiteral("base\\upload.dbf"),
            {{"OTCHET", fkCharacter, 20, 0},
             {"DATE", fkDate, 8, 0},
             {"STATUS", fkCharacter, 1, 0},
             {"SUMMA", fkNumeric, 12, 2},
             {"CHEKOV", fkNumeric, 6, 0}},
            false};
}

// KASSA1..KASSA4 hold one character per register.
TableDef makeDownload()
{
    return {QStringLiteral("base\\download.dbf"),
            {{"POSTUP", fkCharacter, 20, 0},
             {"DATE", fkDate, 8, 0},
             {"KASSA1", fkCharacter, 1, 0},
             {"KASSA2", fkCharacter, 1, 0},
             {"KASSA3", fkCharacter, 1, 0},
             {"KASSA4", fkCharacter, 1, 0},
             {"POSTAV", fkCharacter, 60, 0},
             {"SUMMA", fkNumeric, 12, 2}},
            false};
}

// Field order matters: appendGoods writes by position, 1 for KOD through 11 for OTDEL, with
// SHK1..SHK5 at 6..10; each SHK field is 13 characters, the length of an EAN-13 code.
TableDef makeCatalogue()
{
    return {QStringLiteral("base\\database.dbf"),
            {{"KOD", fkCharacter, 10, 0},
             {"NAME", fkCharacter, 80, 0},
             {"CENA", fkNumeric, 10, 2},
             {"DATA", fkDate, 8, 0},
             {"ED", fkCharacter, 5, 0},
             {"SHK1", fkCharacter, 13, 0},
             {"SHK2", fkCharacter, 13, 0},
             {"SHK3", fkCharacter, 13, 0},
             {"SHK4", fkCharacter, 13, 0},
             {"SHK5", fkCharacter, 13, 0},
             {"OTDEL", fkNumeric, 3, 0}},
            true};
}

TableDef makeMailDown()
{
    return {QStringLiteral("base\\mail_down.dbf"),
            {{"FILENAME", fkCharacter, 20, 0},
             {"DATE", fkCharacter, 30, 0},
             {"THEME", fkCharacter, 254, 0},
             {"PROCHITAN", fkCharacter, 1, 0},
             {"VLOZHENIE", fkCharacter, 1, 0}},
            false};
}

TableDef makeMailUp()
{
    return {QStringLiteral("base\\mail_up.dbf"),
            {{"FILENAME", fkCharacter, 20, 0},
             {"DATE", fkCharacter, 30, 0},
             {"OTPRAVLEN", fkCharacter, 1, 0},
             {"THEME", fkCharacter, 254, 0},
             {"ADRESAT", fkCharacter, 254, 0},
             {"FLAG", fkCharacter, 1, 0}},
            false};
}

// Sets the language byte of a closed table file to 0x26 (code page 866).
bool markDosCyrillic(const QString &hostFile, QString &error)
{
    xr::platform::SharedFile f;
    if (!f.open(hostFile, false)) {
        error = QStringLiteral("не могу открыть ") + hostFile + QStringLiteral(": ") + f.error();
        return false;
    }
    const char lang = 0x26;
    // In the dBase header layout, offset 29 holds the language driver byte, so only that one byte
    // is rewritten.
    if (!f.writeAt(29, &lang, 1)) {
        error = QStringLiteral("не могу записать заголовок ") + hostFile;
        return false;
    }
    return true;
}

// priceMin and priceMax are inclusive bounds in whole roubles; department is the OTDEL number.
struct GoodsBase {
    const char *name;
    const char *unit;
    int priceMin; // roubles
    int priceMax;
    int department;
};

// Department 1 groceries, 2 dairy and bread, 3 drinks, 4 sweets, 5 fresh, 6 household.
const GoodsBase kGoods[] = {
    {"Молоко пастеризованное 3,2% 1 л", "шт", 62, 95, 2},
    {"Кефир 2,5% 900 г", "шт", 68, 99, 2},
    {"Сметана 20% 300 г", "шт", 85, 140, 2},
    {"Творог 9% 200 г", "шт", 95, 160, 2},
    {"Масло сливочное 82,5% 180 г", "шт", 160, 260, 2},
    {"Сыр Российский", "кг", 620, 890, 2},
    {"Йогурт питьевой клубника 290 г", "шт", 45, 75, 2},
    {"Ряженка 4% 500 мл", "шт", 55, 85, 2},
    {"Хлеб Бородинский 400 г", "шт", 45, 70, 2},
    {"Батон нарезной 400 г", "шт", 38, 60, 2},
    {"Хлеб ржаной формовой 700 г", "шт", 42, 65, 2},
    {"Яйцо куриное С1 10 шт", "уп", 95, 145, 2},
    {"Гречка ядрица 900 г", "шт", 79, 135, 1},
    {"Рис круглозёрный 900 г", "шт", 85, 130, 1},
    {"Макароны рожки 450 г", "шт", 45, 90, 1},
    {"Мука пшеничная в/с 2 кг", "шт", 85, 140, 1},
    {"Сахар-песок 1 кг", "шт", 69, 99, 1},
    {"Соль поваренная пищевая 1 кг", "шт", 18, 35, 1},
    {"Масло подсолнечное рафинированное 1 л", "шт", 115, 175, 1},
    {"Хлопья овсяные Геркулес 500 г", "шт", 48, 85, 1},
    {"Пшено шлифованное 800 г", "шт", 45, 75, 1},
    {"Горох колотый 800 г", "шт", 40, 70, 1},
    {"Тушёнка говяжья 325 г", "шт", 180, 290, 1},
    {"Горошек зелёный 400 г", "шт", 65, 110, 1},
    {"Кукуруза сладкая 340 г", "шт", 75, 120, 1},
    {"Сайра в масле 250 г", "шт", 110, 170, 1},
    {"Шпроты в масле 160 г", "шт", 95, 160, 1},
    {"Икра кабачковая 480 г", "шт", 75, 125, 1},
    {"Огурцы маринованные 680 г", "шт", 110, 180, 1},
    {"Томатная паста 270 г", "шт", 60, 105, 1},
    {"Майонез Провансаль 67% 400 г", "шт", 85, 140, 1},
    {"Вода минеральная газированная 1,5 л", "шт", 45, 90, 3},
    {"Сок яблочный 1 л", "шт", 95, 160, 3},
    {"Морс клюквенный 1 л", "шт", 85, 140, 3},
    {"Квас хлебный 1,5 л", "шт", 75, 120, 3},
    {"Лимонад Тархун 0,5 л", "шт", 45, 80, 3},
    {"Чай чёрный байховый 100 г", "шт", 85, 190, 3},
    {"Кофе растворимый 95 г", "шт", 220, 420, 3},
    {"Какао-порошок 100 г", "шт", 95, 170, 3},
    {"Конфеты Мишка косолапый", "кг", 780, 1150, 4},
    {"Шоколад молочный 90 г", "шт", 75, 140, 4},
    {"Печенье Юбилейное 112 г", "шт", 45, 75, 4},
    {"Пряники тульские 140 г", "шт", 65, 110, 4},
    {"Зефир ванильный 250 г", "шт", 110, 170, 4},
    {"Мармелад желейный 300 г", "шт", 95, 160, 4},
    {"Вафли Артек 250 г", "шт", 60, 95, 4},
    {"Халва подсолнечная 350 г", "шт", 90, 150, 4},
    {"Колбаса Докторская варёная 400 г", "шт", 240, 380, 5},
    {"Сосиски молочные 450 г", "шт", 210, 330, 5},
    {"Пельмени Сибирские 800 г", "шт", 290, 450, 5},
    {"Сельдь слабосолёная", "кг", 320, 480, 5},
    {"Фарш домашний 500 г", "шт", 230, 340, 5},
    {"Филе куриное охлаждённое", "кг", 380, 520, 5},
    {"Картофель мытый", "кг", 35, 65, 5},
    {"Морковь мытая", "кг", 40, 70, 5},
    {"Лук репчатый", "кг", 30, 55, 5},
    {"Капуста белокочанная", "кг", 25, 50, 5},
    {"Яблоки Антоновка", "кг", 85, 140, 5},
    {"Бананы", "кг", 110, 160, 5},
    {"Мыло хозяйственное 72% 200 г", "шт", 25, 45, 6},
    {"Порошок стиральный автомат 3 кг", "шт", 390, 690, 6},
    {"Средство для мытья посуды 500 мл", "шт", 85, 160, 6},
    {"Бумага туалетная 4 рулона", "уп", 95, 180, 6},
    {"Спички хозяйственные 10 коробков", "уп", 25, 45, 6},
    {"Паста зубная мятная 100 мл", "шт", 75, 190, 6},
    {"Шампунь для всех типов волос 400 мл", "шт", 160, 320, 6},
    {"Губки кухонные 5 шт", "уп", 45, 85, 6},
    {"Пакеты для мусора 30 л 20 шт", "уп", 55, 95, 6},
};

// Maker names that are added to the goods names on every pass after the first.
const char *const kMakers[] = {
    "Луговое", "Заречье", "Берёзка", "Северное", "Золотой колос", "Хозяюшка",
    "Добрый двор", "Тихий Дон", "Волжанка", "Родные просторы", "Уральский край", "Солнечное",
};

} // namespace

const TableDef &uploadTable()
{
    // A function-local static is built on first call and lives to program end, so the pointers
    // returned by allTables stay valid.
    static const TableDef t = makeUpload();
    return t;
}
const TableDef &downloadTable()
{
    static const TableDef t = makeDownload();
    return t;
}
const TableDef &catalogueTable()
{
    static const TableDef t = makeCatalogue();
    return t;
}
const TableDef &mailDownTable()
{
    static const TableDef t = makeMailDown();
    return t;
}
const TableDef &mailUpTable()
{
    static const TableDef t = makeMailUp();
    return t;
}

QVector<const TableDef *> allTables()
{
    return {&uploadTable(), &downloadTable(), &catalogueTable(), &mailDownTable(), &mailUpTable()};
}

bool createTable(const TableDef &def, const std::function<void(TDBF &)> &fill, QString &error)
{
    const QString finalHost = xr::platform::hostPath(def.path);
    // An existing table is left untouched and reported as success; fill is not called for it.
    if (QFile::exists(finalHost))
        return true;
    QDir().mkpath(QFileInfo(finalHost).absolutePath());
    QString tmpWin = def.path;
    // Inserts "_new" before the last four characters, i.e. before the ".dbf" extension.
    tmpWin.insert(tmpWin.size() - 4, QStringLiteral("_new")); // base\upload_new.dbf
    const QString tmpHost = xr::platform::hostPath(tmpWin);
    // Clears a leftover from an earlier failed run, so CreateTable starts from nothing.
    QFile::remove(tmpHost);
    try {
        TDBF t;
        t.SetTableName(tmpWin);
        t.SetExclusive(false);
        for (const FieldDef &f : def.fields)
            t.AddFieldDefs(f.name, f.type, uint8_t(f.size), uint8_t(f.decimals));
        t.CreateTable();
        t.Close();
        // On failure the temp file is removed, so no half-made table remains under either name.
        if (def.dosCyrillic && !markDosCyrillic(tmpHost, error)) {
            QFile::remove(tmpHost);
            return false;
        }
        // With no fill callback, the table is created empty.
        if (fill) {
            t.Open();
            fill(t);
            t.Close();
        }
    } catch (const ED &e) {
        error = e.Message();
        QFile::remove(tmpHost);
        return false;
    }
    // The rename comes last, so a reader sees the final name only for a complete table.
    if (std::rename(QFile::encodeName(tmpHost).constData(), QFile::encodeName(finalHost).constData()) != 0) {
        error = QStringLiteral("не могу переименовать ") + tmpHost;
        QFile::remove(tmpHost);
        return false;
    }
    return true;
}

// Two-digit year, e.g. dd.MM.yy.
QString dbfDate(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yy")); }

// dbfNumber(123.456, 2) gives "123.46".
QString dbfNumber(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString ean13(QRandomGenerator &rng)
{
    // "46" plus one random digit plus nine more makes the twelve digits that the check digit
    // covers.
    QString digits = QStringLiteral("46") + QString::number(rng.bounded(10));
    for (int i = 0; i < 9; ++i)
        digits += QChar(u'0' + rng.bounded(10));
    int sum = 0;
    // EAN-13 weights are 1 for even positions and 3 for odd ones; the outer % 10 turns a sum of 60
    // into check digit 0, while a sum of 57 gives 3.
    for (int i = 0; i < 12; ++i)
        sum += (digits[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    digits += QChar(u'0' + (10 - sum % 10) % 10);
    return digits;
}

QVector<Goods> makeCatalogue(int count, QRandomGenerator &rng, const QDate &today)
{
    const int nBase = int(std::size(kGoods));
    const int nMakers = int(std::size(kMakers));
    QVector<Goods> out;
    QSet<QString> names, barcodes;
    // Codes start in 10000..10499 and grow by 1..7 per item, so they are strictly increasing and
    // unique; even at the 5000-record limit they stay within the 10-character KOD field.
    int code = 10000 + rng.bounded(500);
    // i runs over the base list again and again until count records exist; pass is how many times
    // the list has been used up.
    for (int i = 0; out.size() < count; ++i) {
        const GoodsBase &b = kGoods[i % nBase];
        QString name = QString::fromUtf8(b.name);
        const int pass = i / nBase; // the first pass has no maker, later ones name one
        if (pass > 0)
            name += QStringLiteral(" \"") + QString::fromUtf8(kMakers[(i + pass * 5) % nMakers]) + QLatin1Char('"');
        if (names.contains(name))
            name += QStringLiteral(" ") + QString::number(pass);
        names.insert(name);

        Goods g;
        code += 1 + rng.bounded(7);
        g.code = QString::number(code);
        g.name = name;
        // Adds 0..99 kopecks to a whole-rouble price; for 62..95 roubles the result lies between
        // 62.00 and 95.99.
        g.price = b.priceMin + rng.bounded(b.priceMax - b.priceMin + 1) + rng.bounded(100) / 100.0;
        // Received 0 to 119 days before today.
        g.received = today.addDays(-rng.bounded(120));
        g.unit = QString::fromUtf8(b.unit);
        g.department = b.department;
        // Mostly one or two barcodes, now and then up to five.
        static const int kBarcodeCounts[] = {1, 1, 1, 1, 2, 2, 2, 3, 4, 5};
        // bounded(10) picks each entry equally: one barcode 40%, two 30%, and three, four or five
        // 10% each.
        const int nCodes = kBarcodeCounts[rng.bounded(10)];
        // The barcode set spans the whole catalogue, so a code drawn twice is discarded and drawn
        // again; no barcode repeats across goods.
        while (g.barcodes.size() < nCodes) {
            const QString c = ean13(rng);
            if (!barcodes.contains(c)) {
                barcodes.insert(c);
                g.barcodes << c;
            }
        }
        out.append(g);
    }
    return out;
}

void appendGoods(TDBF &t, const Goods &g)
{
    t.Append();
    t.SetFieldData(1, g.code);
    t.SetFieldData(2, g.name);
    t.SetFieldData(3, dbfNumber(g.price, 2));
    t.SetFieldData(4, dbfDate(g.received));
    t.SetFieldData(5, g.unit);
    // At most five barcodes fit the SHK fields; fields for missing barcodes are not set.
    for (int i = 0; i < g.barcodes.size() && i < 5; ++i)
        t.SetFieldData(6 + i, g.barcodes[i]);
    t.SetFieldData(11, QString::number(g.department));
    t.Post();
}

} // namespace sim
