// The goods list for the cash registers: the lines of each record, and the export into
// the registers' folders with its failure rules, read back with a demo.spr reader of
// the tests' own.
#include "CodePage.h"
#include "DbfFixture.h"
#include "DemoSprReader.h"
#include "GoodsList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reg = xr::registers;

namespace {

// value() is taken without a check, so these helpers are used only on texts the code page holds.
QByteArray cp1251(const QString &s) { return xr::platform::encode(s, xr::platform::CodePage::Win1251).value(); }
QByteArray cp866(const QString &s) { return xr::platform::encode(s, xr::platform::CodePage::Dos866).value(); }

// Fields 1..11 from: code, name, price, barcodes 6..10, value of field 11.
reg::CatalogueValues record(const QString &code, const QString &name, const QString &price, const QStringList &barcodes,
                            const QString &f11 = "1")
{
    // Fields 4 and 5 are fixed to a date and a unit. QStringList::value returns an empty string
    // past the end, so a shorter barcode list leaves the remaining barcode fields empty.
    reg::CatalogueValues f;
    f[1] = code;
    f[2] = name;
    f[3] = price;
    f[4] = "05.12.06";
    f[5] = "шт";
    for (int i = 0; i < 5; ++i)
        f[size_t(6 + i)] = barcodes.value(i);
    // Field 11 reappears in the eighth position of the main line, as the case with "0" shows.
    f[11] = f11;
    return f;
}

// Each record gives a main line of code, field-6 barcode, the name twice, price, fixed zeros and
// field 11. Further barcodes give lines starting with '#' that end in "0;0;0;0;1". The rows fix
// which of fields 7..10 give such lines, including that a lone barcode in field 7 gives none.
// Values are written unescaped.
TEST(GoodsListLines, MainAndExtraBarcodeLines)
{
    const QString main = "123;777;Шапка;Шапка;150,00;0;0;1;0;0;0;0;0;0;0;0;1;\r\n";
    const struct {
        const char *name;
        reg::CatalogueValues f;
        QString lines;
    } cases[] = {
        {"one barcode: main line only", record("123", "Шапка", "150,00", {"777"}), main},
        {"second barcode in field 8", record("123", "Шапка", "150,00", {"777", "", "888"}),
         main + "#123;888;Шапка;Шапка;150,00;0;0;0;0;1;\r\n"},
        {"only barcode in field 7: not exported", record("123", "Шапка", "150,00", {"", "999"}),
         "123;;Шапка;Шапка;150,00;0;0;1;0;0;0;0;0;0;0;0;1;\r\n"},
        {"no barcode", record("5", "Соль", "12,5", {}, "0"), "5;;Соль;Соль;12,5;0;0;0;0;0;0;0;0;0;0;0;1;\r\n"},
        {"two barcodes without the first", record("7", "Мыло", "30", {"", "71", "", "73"}),
         "7;;Мыло;Мыло;30;0;0;1;0;0;0;0;0;0;0;0;1;\r\n#7;71;Мыло;Мыло;30;0;0;0;0;1;\r\n#7;73;Мыло;Мыло;30;0;0;0;0;1;\r\n"},
        {"five barcodes: four extra lines in field order", record("9", "Чай", "1", {"a", "b", "c", "d", "e"}),
         "9;a;Чай;Чай;1;0;0;1;0;0;0;0;0;0;0;0;1;\r\n#9;b;Чай;Чай;1;0;0;0;0;1;\r\n#9;c;Чай;Чай;1;0;0;0;0;1;\r\n"
         "#9;d;Чай;Чай;1;0;0;0;0;1;\r\n#9;e;Чай;Чай;1;0;0;0;0;1;\r\n"},
        {"a separator inside a value is written unchanged", record("1", "Нож; складной", "2", {"3"}),
         "1;3;Нож; складной;Нож; складной;2;0;0;1;0;0;0;0;0;0;0;0;1;\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer starts non-empty to check that lines are appended after existing bytes, which
        // must stay untouched.
        QByteArray out = "before";
        reg::AppendGoodsLines(c.f, out);
        // The expected text is encoded to code page 1251, so the lines must come out as 1251
        // bytes.
        EXPECT_EQ(out, "before" + cp1251(c.lines));
    }
    // GoodsListHead is the fixed header that the window test expects at the start of demo.spr.
    EXPECT_EQ(reg::GoodsListHead(), QByteArray("##@@&&\r\n#\r\n"));
}

TEST(GoodsListLines, ACharacterOutsideCodePage1251IsAnErrorNamingIt)
{
    QByteArray out;
    try {
        // "╬" has no place in code page 1251, so appending must throw rather than write a
        // substituted byte.
        reg::AppendGoodsLines(record("1", "Рамка ╬", "2", {"3"}), out);
        ADD_FAILURE() << "written without a word";
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        // The message must quote the character, show the value that holds it, and name the code
        // page.
        EXPECT_TRUE(text.contains("\"╬\"") && text.contains("Рамка ╬") && text.contains("1251")) << e.what();
    }
}

// ---- Export ------------------------------------------------------------------------

class GoodsExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        QDir().mkdir("base");
        for (int n = 1; n <= 4; ++n)
            QDir(drive_.path()).mkpath(QString("pos/pos0%1").arg(n));
    }
    void TearDown() override { QDir::setCurrent(old_); }

    // The "pos0%1" pattern only fits registers 1..9.
    QString file(int n, const QString &name) const { return drive_.filePath(QString("pos/pos0%1/%2").arg(n).arg(name)); }
    QByteArray demo(int n) const { return dbftest::readAll(file(n, "demo.spr")); }
    bool hasFlag(int n) const { return QFile::exists(file(n, "load.flz")); }
    // Files of a register folder, to see that nothing temporary is left.
    QStringList folder(int n) const
    {
        // Lists both files and folders, so any leftover temporary, including a folder, shows in
        // the comparison.
        return QDir(drive_.filePath(QString("pos/pos0%1").arg(n))).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

public:
    // A catalogue as the exchange module writes it: 11 fields, names in code page 866.
    void writeCatalogue(const QList<QStringList> &rows, int fields = 11)
    {
        // The eleven fields are code, name, a numeric price with two decimals, a date, a unit,
        // five barcodes and TOPOS. Resizing drops fields from the end for the cases with short
        // tables.
        std::vector<dbftest::RawField> defs = {{"KOD", 'C', 10},     {"NAME", 'C', 60},    {"PRICE", 'N', 10, 2},
                                               {"DATEIN", 'D', 8},   {"UNIT", 'C', 5},     {"BARCODE", 'C', 13},
                                               {"BARCODE2", 'C', 13}, {"BARCODE3", 'C', 13}, {"BARCODE4", 'C', 13},
                                               {"BARCODE5", 'C', 13}, {"TOPOS", 'C', 3}};
        defs.resize(size_t(fields));
        std::vector<QByteArray> records;
        for (const QStringList &r : rows) {
            // A record starts with a blank deletion flag. Each value is encoded to 866 and padded
            // to its field's width, right-justified in numeric fields and left-justified in the
            // others.
            QByteArray rec = " ";
            for (int i = 0; i < fields; ++i) {
                const QString v = r.value(i);
                const QByteArray bytes = cp866(v);
                rec += defs[size_t(i)].type == 'N' ? bytes.rightJustified(defs[size_t(i)].width, ' ')
                                                   : bytes.leftJustified(defs[size_t(i)].width, ' ');
            }
            records.push_back(rec);
        }
        // 0x26 in the header is the language byte the class comment ties to code page 866.
        ASSERT_TRUE(dbftest::writeAll("base/database.dbf", dbftest::rawTable(defs, records, 0x26)));
    }
    QList<QStringList> someGoods() const
    {
        // The three rows cover: a main barcode plus one in field 8, a lone field-7 barcode with
        // TOPOS "0", and all five barcodes. Dates are given in the dBase yyyyMMdd form, and one
        // date is empty.
        return {{"123", "Шапка", "150.00", "20061205", "шт", "777", "", "888", "", "", "1"},
                {"124", "Шарф шерстяной", "99.90", "20061205", "шт", "", "555", "", "", "", "0"},
                {"125", "Варежки", "45.00", "", "пар", "4601", "4602", "4603", "4604", "4605", "1"}};
    }
    QList<demospr::Goods> someGoodsRead() const
    {
        // This is what the demo.spr reader returns for someGoods: code, main barcode, name, price
        // with the comma separator, the TOPOS value, and extra barcodes. Row 124's field-7 barcode
        // 555 does not appear.
        return {{"123", "777", "Шапка", "150,00", "1", {"888"}},
                {"124", "", "Шарф шерстяной", "99,90", "0", {}},
                {"125", "4601", "Варежки", "45,00", "1", {"4602", "4603", "4604", "4605"}}};
    }

protected:
    QTemporaryDir store_, drive_;
    // Members are initialised in declaration order, so drive_ already has its path when this guard
    // reads it. Both guards last as long as the fixture.
    dbftest::EnvGuard driveC_{"XR_DRIVE_C", drive_.path().toStdString()};
    // The comma separator makes "150.00" from the table come out as "150,00".
    dbftest::EnvGuard separator_{"XR_DECIMAL_SEPARATOR", ","};
    QString old_;
    TDBF dbf_;
};

// Each chosen register gets an identical demo.spr and then an empty load.flz. Its folder ends up
// holding exactly those two files, so no temporary remains.
TEST_F(GoodsExport, EveryChosenRegisterGetsTheSameCompleteListThenItsFlag)
{
    writeCatalogue(someGoods());
    // The leftover flag has content, and its size of 0 afterwards shows that the flag is written
    // anew rather than kept.
    ASSERT_TRUE(dbftest::writeAll(file(2, "load.flz"), "left over"));
    const auto out = reg::ExportGoodsList(dbf_, {1, 2, 3, 4});
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.completed, (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(dbf_.Active());
    const demospr::File read = demospr::Read(demo(1));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.goods, someGoodsRead());
    // Code page 866 names reach the file in code page 1251.
    EXPECT_TRUE(demo(1).contains(cp1251("Шарф шерстяной")));
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(demo(n), demo(1));
        EXPECT_TRUE(hasFlag(n));
        EXPECT_EQ(QFileInfo(file(n, "load.flz")).size(), 0);
        EXPECT_EQ(folder(n), (QStringList{"demo.spr", "load.flz"}));
    }
}

TEST_F(GoodsExport, OnlyTheChosenRegisters)
{
    writeCatalogue(someGoods());
    const auto out = reg::ExportGoodsList(dbf_, {3});
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.completed, QList<int>{3});
    // The other registers' folders stay empty, so nothing is written for registers that were not
    // chosen.
    for (int n : {1, 2, 4})
        EXPECT_TRUE(folder(n).isEmpty()) << n;
    EXPECT_EQ(demospr::Read(demo(3)).goods, someGoodsRead());
    EXPECT_TRUE(hasFlag(3));
}

// Registers are written in order and the first failure stops the run. Register 1 keeps its list
// and flag, register 3's earlier file is untouched, and register 4 gets nothing. completed lists
// only the registers that finished.
TEST_F(GoodsExport, MissingFolderStopsThereAndEarlierRegistersKeepTheirPair)
{
    writeCatalogue(someGoods());
    QDir(drive_.filePath("pos/pos02")).removeRecursively();
    ASSERT_TRUE(dbftest::writeAll(file(3, "demo.spr"), "an earlier list"));
    const auto out = reg::ExportGoodsList(dbf_, {1, 2, 3, 4});
    EXPECT_EQ(out.error, "Не могу записать файл c:\\pos\\pos02\\demo.spr: нет такой папки");
    EXPECT_EQ(out.completed, QList<int>{1});
    EXPECT_EQ(demospr::Read(demo(1)).goods, someGoodsRead());
    EXPECT_TRUE(hasFlag(1));
    EXPECT_EQ(folder(3), QStringList{"demo.spr"});
    EXPECT_EQ(demo(3), "an earlier list");
    EXPECT_TRUE(folder(4).isEmpty());
    EXPECT_FALSE(dbf_.Active());

    // Once the folder is there, the next export in the same run writes all four.
    QDir(drive_.path()).mkpath("pos/pos02");
    // Nothing left from the failed run blocks a full retry.
    const auto again = reg::ExportGoodsList(dbf_, {1, 2, 3, 4});
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(again.completed, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(demo(3), demo(1));
}

TEST_F(GoodsExport, FolderThatCannotTakeTheFileStopsTheExport)
{
    writeCatalogue(someGoods());
    // A non-empty folder named demo.spr keeps the file from being written.
    QDir(drive_.path()).mkpath("pos/pos01/demo.spr/x"); // the name is taken by a folder
    const auto out = reg::ExportGoodsList(dbf_, {1, 2});
    // Only the beginning is compared, since the reason after it comes from the file system.
    EXPECT_TRUE(out.error.startsWith("Не могу записать файл c:\\pos\\pos01\\demo.spr: ")) << out.error.toStdString();
    EXPECT_TRUE(out.completed.isEmpty());
    EXPECT_FALSE(hasFlag(1));
    // The folder holds only the blocking folder, so neither a temporary nor a flag was left.
    EXPECT_EQ(folder(1), QStringList{"demo.spr"}) << "no temporary is left";
    EXPECT_TRUE(folder(2).isEmpty());
}

// The export removes files named demo.spr plus a dot and six characters, and the file
// demo.spr.tmp. It keeps every other name, other files' temporaries with the same six characters,
// and a folder named demo.spr.tmp.
TEST_F(GoodsExport, TemporariesOfAKilledExportGoWithTheNextOneAndNothingElse)
{
    writeCatalogue(someGoods());
    // Left in register 1's folder by exports killed half-way, this version's and former ones'.
    const QStringList stale{"demo.spr.a1B2c3", "demo.spr.ZZZZZZ", "demo.spr.tmp"};
    // Not the export's: other names, other lengths, other files' temporaries, a folder.
    const QStringList others{"demo.spr.bak", "demo.spr.abcdefg", "demo.spr.tmp2", "load.flz.a1B2c3", "notes.txt"};
    for (const QString &name : stale + others)
        ASSERT_TRUE(dbftest::writeAll(file(1, name), "left"));
    QDir(drive_.path()).mkpath("pos/pos02/demo.spr.tmp"); // a folder of the former name stays
    const auto out = reg::ExportGoodsList(dbf_, {1, 2});
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.completed, (QList<int>{1, 2}));
    // The expected listing is the kept names plus the two new files, sorted like the folder
    // listing.
    QStringList expected = others;
    expected << "demo.spr" << "load.flz";
    expected.sort();
    EXPECT_EQ(folder(1), expected);
    for (const QString &name : others)
        EXPECT_EQ(dbftest::readAll(file(1, name)), "left") << name.toStdString();
    EXPECT_EQ(folder(2), (QStringList{"demo.spr", "demo.spr.tmp", "load.flz"}));
    EXPECT_EQ(demospr::Read(demo(1)).goods, someGoodsRead());
}

// Each table failure must give the exact error, complete no register, leave the table closed and
// leave register 1's earlier demo.spr intact. The short tables show the first field that cannot be
// read: field 11 with ten fields, field 6 with five.
TEST_F(GoodsExport, TableErrorsWriteNothingAndCloseTheTable)
{
    const struct {
        const char *name;
        std::function<void(GoodsExport &)> prepare;
        QString error;
    } cases[] = {
        {"no catalogue", [](GoodsExport &) { QFile::remove("base/database.dbf"); },
         "Не могу открыть БД base\\database.dbf\nOpen: Не найден файл base\\database.dbf"},
        {"empty catalogue", [](GoodsExport &t) { t.writeCatalogue({}); }, "First: В файле нет записей"},
        {"ten fields", [](GoodsExport &t) { t.writeCatalogue(t.someGoods(), 10); }, "GetFieldData: Неверный номер поля: 11"},
        {"five fields", [](GoodsExport &t) { t.writeCatalogue(t.someGoods(), 5); }, "GetFieldData: Неверный номер поля: 6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier list is rewritten on each row, so every case starts from the same complete
        // file.
        ASSERT_TRUE(dbftest::writeAll(file(1, "demo.spr"), "an earlier list"));
        // prepare gets the fixture so that a row can call its public catalogue helpers.
        c.prepare(*this);
        const auto out = reg::ExportGoodsList(dbf_, {1, 2, 3, 4});
        EXPECT_EQ(out.error, c.error);
        EXPECT_TRUE(out.completed.isEmpty());
        EXPECT_FALSE(dbf_.Active()) << "the next export starts from a closed table";
        EXPECT_EQ(folder(1), QStringList{"demo.spr"});
        EXPECT_EQ(demo(1), "an earlier list") << "a complete earlier list is not destroyed";
        for (int n = 2; n <= 4; ++n)
            EXPECT_TRUE(folder(n).isEmpty()) << n;
    }
}

// 5000 records make a file of more than 256 KiB. Every third record also carries a field-7
// barcode, which the reader must return as its one extra barcode.
TEST_F(GoodsExport, ManyRecordsStreamAcrossChunksUnchanged)
{
    QList<QStringList> rows;
    QList<demospr::Goods> expected;
    for (int i = 1; i <= 5000; ++i) {
        const QString code = QString::number(100000 + i);
        // "№" and "ё" put non-ASCII text into every record, so every name goes through the change
        // of code page.
        const QString name = QString("Товар №%1 ёлочный").arg(i);
        const QString b2 = i % 3 == 0 ? QString::number(460000 + i) : QString();
        rows << QStringList{code, name, QString("%1.50").arg(i), "", "шт", QString::number(200000 + i), b2, "", "", "", "1"};
        expected.append({code, QString::number(200000 + i), name, QString("%1,50").arg(i), "1",
                         b2.isEmpty() ? QStringList{} : QStringList{b2}});
    }
    writeCatalogue(rows);
    const auto out = reg::ExportGoodsList(dbf_, {2, 4});
    EXPECT_EQ(out.error, "");
    const demospr::File read = demospr::Read(demo(2));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.goods, expected);
    EXPECT_EQ(demo(4), demo(2));
    // The message ties this size to more than one chunk having been written.
    EXPECT_GT(demo(2).size(), 256 * 1024) << "more than one chunk was written";
}

} // namespace
