// The xrdbf tool, run as a program on small tables.
#include "DbfFixture.h"

#include "ExternalTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace dbftest;

// Runs the xrdbf program's create, append, info and dump commands on small tables in temporary
// folders and checks exit codes, stdout and stderr. A table operation that succeeds gives 0, a
// refused one gives 1 with the component's message on stderr, and a command line it cannot use
// gives 2 with the usage text. A refused command leaves the file as it was: a bad value adds no
// record, and a bad definition neither makes nor replaces a table.
TEST(Xrdbf, CreateAppendInfoDump)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("base")));
    // The name is relative to the working folder passed as Xrdbf's second argument, and the file
    // then appears at base/goods.dbf.
    const QString table = QStringLiteral("base\\goods.dbf"); // Windows-style, from the working folder

    // Each field is name:type:width with optional decimals; the lower-case type 'l' is accepted,
    // and info shows the names in upper case.
    ToolResult r = Xrdbf({QStringLiteral("create"), table, QStringLiteral("name:C:20"), QStringLiteral("price:N:10:2"),
                   QStringLiteral("day:D:8"), QStringLiteral("ok:l:1")},
                  dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString file = dir.filePath(QStringLiteral("base/goods.dbf"));
    // The header is 32 bytes, four 32-byte field entries and one ending byte, 161 as info reports,
    // and one more byte follows with no records.
    EXPECT_EQ(readAll(file).size(), 32 * 5 + 1 + 1);

    r = Xrdbf({QStringLiteral("append"), table, QStringLiteral("Молоко «Домик»"), QStringLiteral("12.5"),
               QStringLiteral("05.12.06"), QStringLiteral("yes")},
              dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Values not given stay blank, which dump shows as empty fields between tabs.
    r = Xrdbf({QStringLiteral("append"), table, QStringLiteral("Хлеб")}, dir.path()); // the rest stays blank
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    r = Xrdbf({QStringLiteral("dump"), table}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // With no separator given the number shows with a comma, and the two decimals of price turn
    // 12.5 into 12,50.
    EXPECT_EQ(r.out, QStringLiteral("Молоко «Домик»\t12,50\t05.12.06\tTrue\nХлеб\t\t\t\n"));
    // The same table by full path with no working folder, and '.' as the separator.
    r = Xrdbf({QStringLiteral("dump"), file}, QString(), ".");
    EXPECT_EQ(r.out, QStringLiteral("Молоко «Домик»\t12.50\t05.12.06\tTrue\nХлеб\t\t\t\n"));

    r = Xrdbf({QStringLiteral("info"), file});
    EXPECT_EQ(r.exitCode, 0);
    // Record length 40 is one leading byte plus the widths 20 + 10 + 8 + 1.
    for (const char *line : {"Version byte:  0x03", "Records:       2", "Header length: 161", "Record length: 40",
                             "Language byte: 0x00", "Fields:        4", "   1  NAME        C        20         0",
                             "   2  PRICE       N        10         2", "   3  DAY         D         8         0",
                             "   4  OK          L         1         0"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
    // Last update holds today's date, since create and append both write the table.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Last update:   ") +
                               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST(Xrdbf, RefusedValueLeavesNoRecordBehind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.dbf"));
    ASSERT_EQ(Xrdbf({QStringLiteral("create"), file, QStringLiteral("a:C:3"), QStringLiteral("b:N:5:1")}).exitCode, 0);
    ASSERT_EQ(Xrdbf({QStringLiteral("append"), file, QStringLiteral("x"), QStringLiteral("1")}).exitCode, 0);
    const QByteArray before = readAll(file);
    // Each row is refused for its own reason: "12x" is no number, "long" is wider than 3, a third
    // value has no field, and the last character has no code page 1251 byte.
    struct Case {
        QStringList values;
        QString message;
    } cases[] = {
        {{QStringLiteral("y"), QStringLiteral("12x")}, QStringLiteral("SetFieldData: Ошибка данных - Ряд: 2, Поле: 2\n")},
        {{QStringLiteral("long")}, QStringLiteral("SetFieldData: Недопустимый размер данных\nРяд: 2, Поле: 1\n")},
        {{QStringLiteral("y"), QStringLiteral("1"), QStringLiteral("extra")},
         QStringLiteral("SetFieldData: Неверный номер поля: 3\n")},
        {{QStringLiteral("中")}, QStringLiteral("SetFieldData: Ошибка данных - Ряд: 2, Поле: 1\n")},
    };
    for (const Case &c : cases) {
        const ToolResult r = Xrdbf(QStringList{QStringLiteral("append"), file} + c.values);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
        // After each refusal the file is unchanged byte for byte, though the messages name row 2,
        // the record being appended.
        EXPECT_EQ(readAll(file), before);
    }
}

TEST(Xrdbf, ErrorsAndUsage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.dbf"));
    ToolResult r = Xrdbf({QStringLiteral("dump"), missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("Open: Не найден файл ") + missing + u'\n');

    // A name not ending in .dbf is refused before any lookup; x.txt does not exist, yet the
    // message is not the missing-file one.
    r = Xrdbf({QStringLiteral("info"), dir.filePath(QStringLiteral("x.txt"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("TableName: Недопустимый тип файла\n"));

    const QString damaged = dir.filePath(QStringLiteral("bad.dbf"));
    // Forty bytes of 0x01 are not a header the reader accepts.
    writeAll(damaged, QByteArray(40, '\x01'));
    r = Xrdbf({QStringLiteral("dump"), damaged});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("ReadHeader: Ошибка чтения заголовка файла\n"));

    const QString file = dir.filePath(QStringLiteral("t.dbf"));
    // Four decimals in a width of 5 are refused, and no file is left behind.
    EXPECT_EQ(Xrdbf({QStringLiteral("create"), file, QStringLiteral("a:N:5:4")}).err,
              QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision\n"));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(Xrdbf({QStringLiteral("create"), file, QStringLiteral("a:C:3")}).exitCode, 0);
    r = Xrdbf({QStringLiteral("create"), file, QStringLiteral("b:C:3")});
    EXPECT_EQ(r.exitCode, 1) << "an existing table is not replaced";
    // Offset 32 is the first byte of the first field entry, still "A" from the first create, so
    // the second create did not replace the table.
    EXPECT_EQ(readAll(file).mid(32, 1), QByteArray("A"));

    // No command, a missing table, no fields or values, an unknown command, the unknown type Q and
    // a C width of 256 all count as usage errors.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("dump")},
                                    QStringList{QStringLiteral("frobnicate"), file},
                                    QStringList{QStringLiteral("create"), file},
                                    QStringList{QStringLiteral("append"), file},
                                    QStringList{QStringLiteral("create"), dir.filePath(QStringLiteral("n.dbf")),
                                                QStringLiteral("a:Q:5")},
                                    QStringList{QStringLiteral("create"), dir.filePath(QStringLiteral("n.dbf")),
                                                QStringLiteral("a:C:256")}}) {
        r = Xrdbf(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:\n  xrdbf info TABLE\n"))) << r.err.toStdString();
    }
    // Neither bad definition left an n.dbf behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("n.dbf"))));
}
