// TDBF: layout of created files, field values, navigation and pending writes,
// messages, damaged files, sharing, and the files of independent readers and writers.
#include "DbfFixture.h"
#include "ExternalTools.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace dbftest;

namespace {

// One column for createTable: name, type and width as passed to AddFieldDefs. decimals defaults to
// 0, so entries for character, date and logical fields can leave it out.
struct Def {
    const char *name;
    TDbfFieldType type;
    int width;
    int decimals = 0;
};

// Creates the table with shared access, adds the definitions in order and closes it. The file is
// left on disk with a header and no records. Width and decimals are narrowed to uint8_t before
// AddFieldDefs sees them.
void createTable(const QString &path, const std::vector<Def> &defs)
{
    TDBF t;
    t.SetTableName(path);
    t.SetExclusive(false);
    for (const Def &d : defs)
        t.AddFieldDefs(QString::fromUtf8(d.name), d.type, uint8_t(d.width), uint8_t(d.decimals));
    t.CreateTable();
    t.Close();
}

// Adds one record the way a caller would: Open, Append, then SetFieldData for fields 1..n, which
// are numbered from 1, then Post and Close. Fields beyond values.size() keep the blanks that
// Append wrote.
void appendRow(const QString &path, const QStringList &values)
{
    TDBF t;
    t.SetTableName(path);
    t.Open();
    t.Append();
    for (int i = 0; i < values.size(); ++i)
        t.SetFieldData(i + 1, values[i]);
    t.Post();
    t.Close();
}

// Collects one field of every record in file order. The RecordCount guard is needed because First
// raises "no records" on an empty table. The last Next runs at the final record, where it stays
// put without error.
QStringList column(const QString &path, int field)
{
    TDBF t;
    t.SetTableName(path);
    t.Open();
    QStringList out;
    if (t.RecordCount() > 0) {
        t.First();
        for (int i = 0; i < t.RecordCount(); ++i) {
            out << t.GetFieldData(field);
            t.Next();
        }
    }
    t.Close();
    return out;
}

// The three header date bytes as the tests expect them: year minus 1900, then month, then day. For
// 5 Dec 2006 this gives 106, 12, 5, which is the 0x6A 0x0C 0x05 checked after SetDbfDate.
QByteArray todayBytes()
{
    const QDate d = QDate::currentDate();
    QByteArray b(3, '\0');
    b[0] = char(d.year() - 1900);
    b[1] = char(d.month());
    b[2] = char(d.day());
    return b;
}

// Puts an old date into header bytes 1-3, to see whether a write sets today's.
void ageHeaderDate(const QString &path)
{
    QByteArray b = readAll(path);
    // Year byte 99 stands for 1999 in the year-minus-1900 form, and month 1, day 2 follow. Any
    // write that stamps today's date is then visible in bytes 1-3.
    b[1] = char(99);
    b[2] = 1;
    b[3] = 2;
    writeAll(path, b);
}

// Switches the process's working directory for the scope and restores it in the destructor.
// Relative table names then resolve inside the temporary directory.
class CurrentDir {
public:
    explicit CurrentDir(const QString &dir) : old_(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(old_); }

private:
    QString old_;
};

// Lowers the file size limit so that writes beyond it fail (EFBIG, no signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // A write beyond RLIMIT_FSIZE otherwise raises SIGXFSZ, whose default action ends the
        // process. While it is ignored, the write fails with EFBIG and the component sees an
        // ordinary error.
        std::signal(SIGXFSZ, SIG_IGN);
        // The previous limits are kept so that the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft limit again.
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

// Texts for refused values. Every value test uses a one-field table with the new record as row 1,
// so each text names row 1, field 1. The size message puts a carriage return (QChar 13) between
// the reason and the location.
const QString kSizeError = QStringLiteral("SetFieldData: Недопустимый размер данных") + QChar(13) +
                           QStringLiteral("Ряд: 1, Поле: 1");
const QString kDataError = QStringLiteral("SetFieldData: Ошибка данных - Ряд: 1, Поле: 1");
const QString kReadHeaderError = QStringLiteral("ReadHeader: Ошибка чтения заголовка файла");

} // namespace

// ------------------------------------------------------------------ creation and layout

TEST(DbfLayout, CashBookTableIsByteExactAndOneAppendAddsBlankRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("base")));
    // Makes the relative name below resolve inside the temporary directory, where a "base"
    // subfolder was just made.
    CurrentDir cwd(dir.path());
    const char *names[] = {"kkm", "date", "time", "NO", "neobn", "vozvrat", "inkass", "viruchka", "tobase"};

    TDBF t;
    // The name uses a backslash, yet the file is checked at base/kassbook.dbf below. The backslash
    // is therefore expected to act as a directory separator.
    t.SetTableName(QStringLiteral("base\\kassbook.dbf"));
    t.SetExclusive(false);
    for (const char *n : names)
        t.AddFieldDefs(QString::fromLatin1(n), fkCharacter, 100, 0);
    t.CreateTable();
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.FieldCount(), 9);
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_TRUE(t.IsEmpty());
    t.Close();
    // Close keeps the name as it was given, backslash included.
    EXPECT_EQ(t.TableName(), QStringLiteral("base\\kassbook.dbf"));

    // Header layout: 32 bytes of header, 9 descriptors of 32 bytes, a 0x0D terminator and a 0x1A
    // end mark, 322 bytes in all. The header length 321 is 32 * 10 + 1. The record length 901 is
    // one delete-flag byte plus 9 * 100.
    QByteArray expected(322, '\0');
    expected[0] = 3;
    expected.replace(1, 3, todayBytes());
    put16(expected, 8, 321);
    put16(expected, 10, 901);
    // Descriptor i starts at byte 32 * (i + 1). The upper-case name sits at offset 0, the type
    // letter at offset 11 and the width at offset 16; all other bytes stay zero.
    for (int i = 0; i < 9; ++i) {
        const QByteArray upper = QByteArray(names[i]).toUpper();
        expected.replace(32 * (i + 1), upper.size(), upper);
        expected[32 * (i + 1) + 11] = 'C';
        expected[32 * (i + 1) + 16] = char(100);
    }
    expected[320] = 0x0D;
    expected[321] = 0x1A;
    const QString file = dir.filePath(QStringLiteral("base/kassbook.dbf"));
    EXPECT_EQ(readAll(file), expected);

    // Append counts the new record and moves onto it before any Post. Because nothing is posted,
    // Close writes the record blank.
    t.Open();
    t.Append();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.RecNo(), 1);
    t.Close();
    // After one append the old end mark is gone and the count at offset 4 is 1. A 901-byte record
    // of spaces follows, then a new end mark: 321 + 901 + 1 = 1223 bytes.
    QByteArray afterAppend = expected.left(321);
    put32(afterAppend, 4, 1);
    afterAppend += QByteArray(901, ' ');
    afterAppend += char(0x1A);
    EXPECT_EQ(readAll(file).size(), 1223);
    EXPECT_EQ(readAll(file), afterAppend);
}

TEST(DbfLayout, FieldDefinitions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.dbf"));
    TDBF t;
    t.SetTableName(path);
    t.AddFieldDefs(QStringLiteral("viruchka"), fkCharacter, 10, 7);      // decimals ignored
    t.AddFieldDefs(QStringLiteral("abcdefghijkl"), fkNumeric, 5, 3);     // name cut to 10
    t.AddFieldDefs(QStringLiteral("Flag"), fkLogical, 9, 4);             // width forced to 1
    t.AddFieldDefs(QStringLiteral("day"), fkDate, 3, 0);                 // width forced to 8
    t.AddFieldDefs(QStringLiteral("цена_x"), fkFloat, 12, 0);            // only a-z change case
    t.CreateTable();
    struct Want {
        QString name;
        char type;
        int width, decimals;
    } want[] = {{QStringLiteral("VIRUCHKA"), 'C', 10, 0},
                {QStringLiteral("ABCDEFGHIJ"), 'N', 5, 3},
                {QStringLiteral("FLAG"), 'L', 1, 0},
                {QStringLiteral("DAY"), 'D', 8, 0},
                {QStringLiteral("цена_X"), 'F', 12, 0}};
    ASSERT_EQ(t.FieldCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const TDbfFieldInfo f = t.FieldInfo(i + 1);
        EXPECT_EQ(f.Name, want[i].name);
        EXPECT_EQ(f.Type, want[i].type);
        EXPECT_EQ(f.Width, want[i].width);
        EXPECT_EQ(f.Decimals, want[i].decimals);
    }
    // Uses the widths as forced: 1 + 10 + 5 + 1 + 8 + 12 = 37.
    EXPECT_EQ(t.RecordLength(), 1 + 10 + 5 + 1 + 8 + 12);
    // Five descriptors plus the header block, plus the terminator: 32 * 6 + 1 = 193.
    EXPECT_EQ(t.HeaderLength(), 32 * 6 + 1);
    t.Close();
    // The name bytes: upper case, zero filled, Cyrillic in code page 1251.
    const QByteArray b = readAll(path);
    // Offsets 32, 64 and 160 are the name areas of descriptors 1, 2 and 5. Each area is 11 bytes,
    // zero filled after the name.
    EXPECT_EQ(b.mid(32, 11), QByteArray("VIRUCHKA\0\0\0", 11));
    EXPECT_EQ(b.mid(64, 11), QByteArray("ABCDEFGHIJ\0", 11));
    EXPECT_EQ(b.mid(160, 11), QByteArray("\xF6\xE5\xED\xE0_X\0\0\0\0\0", 11));
}

TEST(DbfLayout, FieldDefinitionsRefused)
{
    const QString size = QStringLiteral("AddFieldDefs: Недопустимый размер поля");
    const QString precision = QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision");
    struct Case {
        TDbfFieldType type;
        int width, decimals;
        QString error; // empty: accepted
    } cases[] = {
        {fkCharacter, 0, 0, size}, {fkNumeric, 0, 0, size}, {fkFloat, 0, 0, size},
        {fkDate, 0, 0, size},      {fkLogical, 0, 0, size}, {fkNumeric, 5, 3, {}},
        {fkNumeric, 5, 4, precision}, {fkFloat, 5, 4, precision}, {fkFloat, 1, 1, precision},
        {fkNumeric, 1, 0, {}},     {fkCharacter, 255, 200, {}},
    };
    // A fresh TDBF per case, so no definitions from an earlier case count toward a limit. The
    // cases show that width 0 is refused for every type. For N and F, width 5 takes 3 decimals but
    // not 4, and width 1 takes no decimals. Character width 255 ignores its 200 decimals.
    for (const Case &c : cases) {
        TDBF t;
        // errorOf gives the message of the exception raised inside the lambda, or "<no error>"
        // when nothing is raised.
        const QString got = errorOf([&] { t.AddFieldDefs(QStringLiteral("f"), c.type, uint8_t(c.width), uint8_t(c.decimals)); });
        EXPECT_EQ(got, c.error.isEmpty() ? QStringLiteral("<no error>") : c.error)
            << "type " << c.type << " width " << c.width << " decimals " << c.decimals;
    }
    // A name the file's code page cannot hold is refused rather than written as "?".
    TDBF t;
    // This refusal adds no field to t. Otherwise the loop below would reach its limit one call
    // earlier.
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("中"), fkCharacter, 5, 0); }),
              QStringLiteral("AddFieldDefs: Недопустимое имя поля"));
    // The header length is 16 bits: 2046 fields at most.
    for (int i = 0; i < 2046; ++i)
        t.AddFieldDefs(QStringLiteral("f"), fkLogical, 1, 0);
    // With 2046 one-byte logical fields the header is 32 * 2047 + 1 = 65505 bytes, which still
    // fits in 16 bits. The 2047th field would need 65537. The record length is only 2047 bytes, so
    // the header alone causes the size error.
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("f"), fkLogical, 1, 0); }), size);
}

TEST(DbfLayout, RecordOfFullBufferWorksAndOneByteMoreIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.dbf"));
    TDBF t;
    t.SetTableName(path);
    for (int i = 0; i < 15; ++i)
        t.AddFieldDefs(QStringLiteral("f%1").arg(i), fkCharacter, 255, 0);
    t.AddFieldDefs(QStringLiteral("last"), fkCharacter, 174, 0); // 1 + 15 * 255 + 174 = 4000
    // One more byte would make 4001, and it is refused with the same size message as a bad width.
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("more"), fkCharacter, 1, 0); }),
              QStringLiteral("AddFieldDefs: Недопустимый размер поля"));
    t.CreateTable();
    EXPECT_EQ(t.RecordLength(), 4000);
    // CreateTable leaves the table open, so Append works without a separate Open.
    t.Append();
    t.SetFieldData(16, QString(174, u'z'));
    t.Post();
    t.Close();
    EXPECT_EQ(column(path, 16), QStringList{QString(174, u'z')});
    // 16 descriptors give a header of 32 * 17 + 1 = 545 bytes. One record of 4000 bytes and the
    // end mark follow: 4546 bytes.
    EXPECT_EQ(readAll(path).size(), 32 * 17 + 1 + 4000 + 1);
}

TEST(DbfLayout, TableNameNeedsDbfExtension)
{
    struct Case {
        QString name;
        bool accepted;
    } cases[] = {{QStringLiteral("base\\kassbook.dbf"), true}, {QStringLiteral("x.Dbf"), true},
                 {QStringLiteral("/tmp/x.DBF"), true},         {QStringLiteral("x.db"), false},
                 {QStringLiteral("kassbook"), false},          {QStringLiteral("a.dbf\\kassbook"), false},
                 {QStringLiteral("x.dbf.bak"), false},         {QString(), false}};
    // Each case first sets "keep.dbf", so a refused name can be seen to leave the earlier name in
    // place. The cases show that a ".dbf" suffix in any letter case is required at the very end.
    // ".dbf" earlier in the name, a missing extension or an empty name is refused.
    for (const Case &c : cases) {
        TDBF t;
        t.SetTableName(QStringLiteral("keep.dbf"));
        const QString err = errorOf([&] { t.SetTableName(c.name); });
        if (c.accepted) {
            EXPECT_EQ(err, QStringLiteral("<no error>")) << c.name.toStdString();
            EXPECT_EQ(t.TableName(), c.name);
        } else {
            EXPECT_EQ(err, QStringLiteral("TableName: Недопустимый тип файла")) << c.name.toStdString();
            EXPECT_EQ(t.TableName(), QStringLiteral("keep.dbf"));
        }
    }
}

// ------------------------------------------------------------------ values

namespace {

struct ValueCase {
    const char *label;
    char type;
    int width;
    int decimals;
    // Value put into XR_DECIMAL_SEPARATOR for the case, which governs how numbers are read and
    // shown.
    const char *separator;
    QString input;
    QByteArray stored; // the field's bytes after SetFieldData and Post
    QString readBack;  // GetFieldData afterwards
    QString error;     // if set, SetFieldData raises it and nothing is stored
};

// A one-field table; types other than C N F D L are made by hand.
QString oneFieldTable(const QTemporaryDir &dir, char type, int width, int decimals, uint8_t language = 0)
{
    // Deletes any earlier file so that rawTable's bytes replace it whole.
    const QString path = dir.filePath(QStringLiteral("one.dbf"));
    QFile::remove(path);
    // rawTable comes from the fixture. It is given one field "F", no records and the chosen
    // language byte. Any type letter can be used here, not only those AddFieldDefs makes.
    const std::vector<RawField> fields{{"F", type, width, decimals}};
    writeAll(path, rawTable(fields, {}, language));
    return path;
}

} // namespace

TEST(DbfValues, SetAndGetByTypeUnderBothSeparators)
{
    const QString none;
    // Rules the cases trace. Dates take dd.mm.yy with any one-character separators and are stored
    // as yyyymmdd; yy 50 gives 2050 and 51 gives 1951. Numbers are right aligned and rounded half
    // up to the field's decimals, so 0.125 in N(10,2) becomes "      0.13". A comma is accepted in
    // the input only while the separator is ",". Character values are trimmed of trailing blanks
    // and control characters before the width check, so "abc   " fits width 3.
    const std::vector<ValueCase> cases = {
        // Dates
        {"date 2050", 'D', 8, 0, ",", QStringLiteral("31.12.50"), "20501231", QStringLiteral("31.12.50"), none},
        {"date 1951", 'D', 8, 0, ",", QStringLiteral("01.01.51"), "19510101", QStringLiteral("01.01.51"), none},
        {"date 2006", 'D', 8, 0, ".", QStringLiteral("05.12.06"), "20061205", QStringLiteral("05.12.06"), none},
        {"date any separators", 'D', 8, 0, ",", QStringLiteral("05/12-06"), "20061205", QStringLiteral("05.12.06"), none},
        {"date leap day", 'D', 8, 0, ",", QStringLiteral("29.02.08"), "20080229", QStringLiteral("29.02.08"), none},
        {"date 30 Feb", 'D', 8, 0, ",", QStringLiteral("30.02.06"), {}, {}, kDataError},
        {"date month 13", 'D', 8, 0, ",", QStringLiteral("01.13.06"), {}, {}, kDataError},
        {"date one-digit day", 'D', 8, 0, ",", QStringLiteral("5.12.06"), {}, {}, kDataError},
        {"date letters", 'D', 8, 0, ",", QStringLiteral("ab.cd.ef"), {}, {}, kDataError},
        {"date four-digit year", 'D', 8, 0, ",", QStringLiteral("05.12.2006"), {}, {}, kSizeError},
        {"date empty", 'D', 8, 0, ",", QString(), "        ", QString(), none},
        // Numbers
        {"numeric dot, sep ,", 'N', 10, 2, ",", QStringLiteral("12.5"), "     12.50", QStringLiteral("12,50"), none},
        {"numeric comma, sep ,", 'N', 10, 2, ",", QStringLiteral("12,5"), "     12.50", QStringLiteral("12,50"), none},
        {"numeric dot, sep .", 'N', 10, 2, ".", QStringLiteral("12.5"), "     12.50", QStringLiteral("12.50"), none},
        {"numeric comma, sep .", 'N', 10, 2, ".", QStringLiteral("12,5"), {}, {}, kDataError},
        {"numeric 12x", 'N', 10, 2, ",", QStringLiteral("12x"), {}, {}, kDataError},
        {"numeric 12x sep .", 'N', 10, 2, ".", QStringLiteral("12x"), {}, {}, kDataError},
        {"numeric two points", 'N', 10, 2, ",", QStringLiteral("1.234,5"), {}, {}, kDataError},
        {"numeric negative", 'N', 10, 2, ",", QStringLiteral("-3"), "     -3.00", QStringLiteral("-3,00"), none},
        {"numeric rounds half up", 'N', 10, 2, ",", QStringLiteral("0.125"), "      0.13", QStringLiteral("0,13"), none},
        {"numeric rounds to zero", 'N', 10, 2, ",", QStringLiteral("-0.001"), "      0.00", QStringLiteral("0,00"), none},
        {"numeric no decimals", 'N', 5, 0, ".", QStringLiteral("2.5"), "    3", QStringLiteral("3"), none},
        {"numeric leading blanks", 'N', 10, 2, ",", QStringLiteral("  7"), "      7.00", QStringLiteral("7,00"), none},
        {"numeric exact width", 'N', 5, 2, ",", QStringLiteral("99.5"), "99.50", QStringLiteral("99,50"), none},
        {"numeric grows beyond field", 'N', 4, 2, ",", QStringLiteral("99.5"), {}, {}, kSizeError},
        {"numeric too long", 'N', 5, 0, ",", QStringLiteral("123456"), {}, {}, kSizeError},
        {"numeric empty", 'N', 6, 2, ",", QStringLiteral("   "), "      ", QString(), none},
        {"float comma", 'F', 8, 3, ",", QStringLiteral("1,25"), "   1.250", QStringLiteral("1,250"), none},
        {"float sep .", 'F', 8, 3, ".", QStringLiteral("1.25"), "   1.250", QStringLiteral("1.250"), none},
        // Logicals
        {"logical yes", 'L', 1, 0, ",", QStringLiteral("yes"), "T", QStringLiteral("True"), none},
        {"logical True", 'L', 1, 0, ",", QStringLiteral("True"), "T", QStringLiteral("True"), none},
        {"logical No", 'L', 1, 0, ",", QStringLiteral("No"), "F", QStringLiteral("False"), none},
        {"logical FALSE", 'L', 1, 0, ",", QStringLiteral("FALSE"), "F", QStringLiteral("False"), none},
        {"logical lone T", 'L', 1, 0, ",", QStringLiteral("T"), " ", QString(), none},
        {"logical 1", 'L', 1, 0, ",", QStringLiteral("1"), " ", QString(), none},
        {"logical other word", 'L', 1, 0, ",", QStringLiteral("maybe"), " ", QString(), none},
        {"logical six letters", 'L', 1, 0, ",", QStringLiteral("maybes"), {}, {}, kSizeError},
        // Character
        {"char trailing blanks", 'C', 3, 0, ",", QStringLiteral("abc   "), "abc", QStringLiteral("abc"), none},
        {"char too long", 'C', 3, 0, ",", QStringLiteral("abcd"), {}, {}, kSizeError},
        {"char blanks both sides", 'C', 3, 0, ",", QStringLiteral(" x"), " x ", QStringLiteral("x"), none},
        {"char control chars at end", 'C', 4, 0, ",", QStringLiteral("ab\t\r\n "), "ab  ", QStringLiteral("ab"), none},
        {"char tab inside", 'C', 4, 0, ",", QStringLiteral("a\tb"), "a\tb ", QStringLiteral("a\tb"), none},
        {"char Cyrillic 1251", 'C', 10, 0, ",", QStringLiteral("Привет №1"), "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9" "1 ",
         QStringLiteral("Привет №1"), none},
        {"char euro sign 1251", 'C', 2, 0, ",", QStringLiteral("€"), "\x88 ", QStringLiteral("€"), none},
        {"char Cyrillic too long", 'C', 5, 0, ",", QStringLiteral("Привет"), {}, {}, kSizeError},
        {"char outside 1251", 'C', 5, 0, ",", QStringLiteral("中"), {}, {}, kDataError},
        {"char empty", 'C', 3, 0, ",", QString(), "   ", QString(), none},
        // Letters the component does not make
        {"memo right aligned", 'M', 4, 0, ",", QStringLiteral("7"), "   7", QStringLiteral("7"), none},
        {"other letter left aligned", 'X', 4, 0, ",", QStringLiteral("7.5"), "7.5 ", QStringLiteral("7.5"), none},
    };
    // Each case has its own directory, table and separator, so no case sees another's file or
    // environment.
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = oneFieldTable(dir, c.type, c.width, c.decimals);
        // EnvGuard sets the variable for this scope and restores it afterwards. The separator is
        // read at each call, so setting it after the file is made is enough.
        EnvGuard sep("XR_DECIMAL_SEPARATOR", std::string(c.separator));
        TDBF t;
        t.SetTableName(path);
        t.Open();
        t.Append();
        const QString err = errorOf([&] { t.SetFieldData(1, c.input); });
        // A refused value leaves Modified false. The record Append added then reaches the file
        // blank at Close.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(err, c.error);
            EXPECT_FALSE(t.Modified());
            t.Close();
            // With one field, the record is the delete flag plus width bytes, so its field bytes
            // end one byte before the final 0x1A mark.
            EXPECT_EQ(readAll(path).mid(readAll(path).size() - 1 - c.width, c.width), QByteArray(c.width, ' '));
            continue;
        }
        ASSERT_EQ(err, QStringLiteral("<no error>"));
        EXPECT_TRUE(t.Modified());
        // Post writes the pending record and clears Modified. GetFieldData then reads the stored
        // bytes back in display form.
        t.Post();
        EXPECT_FALSE(t.Modified());
        EXPECT_EQ(t.GetFieldData(1), c.readBack);
        t.Close();
        const QByteArray file = readAll(path);
        EXPECT_EQ(file.mid(file.size() - 1 - c.width, c.width), c.stored);
    }
}

TEST(DbfValues, ReadingStoredBytes)
{
    struct Case {
        const char *label;
        char type;
        int width;
        QByteArray bytes;
        uint8_t language;
        const char *separator;
        QString expected;
    } cases[] = {
        {"date", 'D', 8, "20061205", 0, ",", QStringLiteral("05.12.06")},
        {"date blank", 'D', 8, "        ", 0, ",", QString()},
        {"date cut short", 'D', 8, "2006    ", 0, ",", QStringLiteral("..06")},
        {"logical T", 'L', 1, "T", 0, ",", QStringLiteral("True")},
        {"logical y", 'L', 1, "y", 0, ",", QStringLiteral("True")},
        {"logical n", 'L', 1, "n", 0, ",", QStringLiteral("False")},
        {"logical F", 'L', 1, "F", 0, ",", QStringLiteral("False")},
        {"logical ?", 'L', 1, "?", 0, ",", QStringLiteral(" ")},
        {"logical blank", 'L', 1, " ", 0, ",", QString()},
        {"numeric sep ,", 'N', 10, "     12.50", 0, ",", QStringLiteral("12,50")},
        {"numeric sep .", 'N', 10, "     12.50", 0, ".", QStringLiteral("12.50")},
        {"numeric first point only", 'N', 7, "  1.2.3", 0, ",", QStringLiteral("1,2.3")},
        {"numeric in a 866 table", 'N', 6, "  -1.5", 0x26, ",", QStringLiteral("-1,5")},
        {"char blanks stripped", 'C', 5, "  x  ", 0, ",", QStringLiteral("x")},
        {"char only spaces are stripped", 'C', 4, QByteArray("\tx\0 ", 4), 0, ",", QString::fromUtf8("\tx\0", 3)},
        {"char 1251", 'C', 6, "\xCC\xEE\xEB\xEE\xEA\xEE", 0, ",", QStringLiteral("Молоко")},
        {"char 866 marked", 'C', 6, "\x8C\xAE\xAB\xAE\xAA\xAE", 0x26, ",", QStringLiteral("Молоко")},
        {"char 866 bytes unmarked", 'C', 2, "\x8C\xAE", 0, ",", QStringLiteral("Њ®")},
        {"memo", 'M', 6, "    12", 0, ",", QStringLiteral("12")},
        {"other letter unchanged", 'X', 6, " 1.5  ", 0, ",", QStringLiteral("1.5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.dbf"));
        // The single record is a blank delete flag followed by the case's bytes. The language byte
        // lets the same bytes be read as 1251 (0) or as the table marked 0x26.
        writeAll(path, rawTable({{"F", c.type, c.width, 0}}, {QByteArray(" ") + c.bytes}, c.language));
        EnvGuard sep("XR_DECIMAL_SEPARATOR", std::string(c.separator));
        TDBF t;
        t.SetTableName(path);
        t.Open();
        EXPECT_EQ(t.GetFieldData(1), c.expected);
        t.Close();
        // Header 32 + one descriptor 32 + terminator 1 = 65, plus the delete flag, puts the field
        // at byte 66 (34 + 32). Reading must leave those bytes as written.
        EXPECT_EQ(readAll(path).mid(34 + 32, c.width), c.bytes) << "reading changed the file";
    }
}

TEST(DbfValues, SeparatorIsReadAtEachCall)
{
    QTemporaryDir dir;
    const QString path = oneFieldTable(dir, 'N', 8, 2);
    appendRow(path, {QStringLiteral("1.5")});
    TDBF t;
    t.SetTableName(path);
    t.Open();
    // nullopt removes the variable, and then numbers show with a comma.
    EnvGuard sep("XR_DECIMAL_SEPARATOR", std::nullopt);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("1,50")); // the default is ","
    // Changed while the table stays open; the next GetFieldData already uses the new separator.
    sep.set(std::string("."));
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("1.50"));
    sep.set(std::string(","));
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("1,50"));
    t.Close();
}

TEST(DbfValues, CharactersOfA866TableAreStoredIn866)
{
    QTemporaryDir dir;
    // Language byte 0x26 marks the table the tests call 866. Character values are then converted
    // with that code page, not 1251.
    const QString path = oneFieldTable(dir, 'C', 8, 0, 0x26);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    t.Append();
    t.SetFieldData(1, QStringLiteral("Привет"));
    t.Post();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("Привет"));
    // The euro sign has no place in 866 (it has in 1251): refused, not turned into "?".
    EXPECT_EQ(errorOf([&] { t.SetFieldData(1, QStringLiteral("5 €")); }), kDataError);
    t.Close();
    const QByteArray b = readAll(path);
    // The last record's 8 field bytes, just before the end mark: six one-byte letters and two
    // padding spaces.
    EXPECT_EQ(b.mid(b.size() - 9, 8), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2  "));
}

TEST(DbfValues, FieldNumbersOutsideTheTable)
{
    QTemporaryDir dir;
    const QString path = oneFieldTable(dir, 'C', 3, 0);
    appendRow(path, {QStringLiteral("a")});
    TDBF t;
    t.SetTableName(path);
    t.Open();
    // Field 0, one past the last field, and a negative number are all refused. The message ends
    // with the number given.
    for (int n : {0, 2, -1}) {
        EXPECT_EQ(errorOf([&] { t.GetFieldData(n); }),
                  QStringLiteral("GetFieldData: Неверный номер поля: ") + QString::number(n));
        EXPECT_EQ(errorOf([&] { t.SetFieldData(n, QStringLiteral("x")); }),
                  QStringLiteral("SetFieldData: Неверный номер поля: ") + QString::number(n));
    }
    // None of the refused SetFieldData calls marks the record as changed.
    EXPECT_FALSE(t.Modified());
    t.Close();
}

// ------------------------------------------------------------------ navigation and pending writes

namespace {
// Three records "r1".."r3" in a 5-wide character field. The header is 65 bytes and each record 6
// bytes, so record k's value starts at 65 + 6 * (k - 1) + 1.
QString threeRecords(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("three.dbf"));
    createTable(path, {{"v", fkCharacter, 5}});
    for (const char *v : {"r1", "r2", "r3"})
        appendRow(path, {QString::fromLatin1(v)});
    return path;
}
} // namespace

TEST(DbfNavigation, EmptyTableRefusesEveryMove)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.dbf"));
    createTable(path, {{"v", fkCharacter, 5}});
    TDBF t;
    t.SetTableName(path);
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_EQ(errorOf([&] { t.First(); }), QStringLiteral("First: В файле нет записей"));
    EXPECT_EQ(errorOf([&] { t.Last(); }), QStringLiteral("Last: В файле нет записей"));
    EXPECT_EQ(errorOf([&] { t.Next(); }), QStringLiteral("Next: В файле нет записей"));
    EXPECT_EQ(errorOf([&] { t.Prior(); }), QStringLiteral("Prior: В файле нет записей"));
    EXPECT_EQ(errorOf([&] { t.GoToRecord(1); }), QStringLiteral("GoToRecord: В файле нет записей"));
    // ReadRecord reports a read error rather than "no records".
    EXPECT_EQ(errorOf([&] { t.ReadRecord(); }), QStringLiteral("ReadRecord: Ошибка чтения записи"));
    // No record and no pending change: Post writes nothing and raises nothing.
    t.Post(); // nothing to write, no error
    t.Close();
}

TEST(DbfNavigation, WalkAndBounds)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    EXPECT_EQ(t.RecNo(), 1);
    // Open loads record 1 of a non-empty table.
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r1")); // Open loads record 1
    // Prior at record 1 and Next at the last record stay in place without error, unlike GoToRecord
    // out of range.
    t.Prior();
    EXPECT_EQ(t.RecNo(), 1);
    t.Next();
    t.Next();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r3"));
    t.Next();
    EXPECT_EQ(t.RecNo(), 3);
    t.First();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r1"));
    t.Last();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r3"));
    t.Prior();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r2"));
    t.GoToRecord(1);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r1"));
    // 0, one past the last record and a negative number are refused. RecNo stays where it was, as
    // checked below.
    for (int bad : {0, 4, -1})
        EXPECT_EQ(errorOf([&] { t.GoToRecord(bad); }), QStringLiteral("GoToRecord: Неверный номер записи"));
    EXPECT_EQ(t.RecNo(), 1);
    t.Close();
}

TEST(DbfNavigation, PendingChangeIsWrittenOnlyByMovesAndPost)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    // An older date in the header makes any write visible, because a write sets today's date.
    ageHeaderDate(path);
    const QByteArray original = readAll(path);
    // Header 65 plus the delete flag puts record 1's value at 66. Record 2 is one 6-byte record
    // later, at 72.
    const int r1 = 65 + 1, r2 = r1 + 6; // value bytes of records 1 and 2

    struct Case {
        const char *label;
        std::function<void(TDBF &)> before; // where the change is made
        std::function<void(TDBF &)> after;  // what follows it
        int writtenAt;                      // -1: nothing written
    };
    // A change is written to the record it was made on when the cursor really moves, on Post, or
    // on Append. Next at the last record, Prior at record 1 and Close without Post write nothing.
    // In the Last case the change on record 1 is written when the cursor leaves for record 3.
    const std::vector<Case> cases = {
        {"Next at the last record", [](TDBF &t) { t.Last(); }, [](TDBF &t) { t.Next(); }, -1},
        {"Prior at record 1", [](TDBF &t) { t.First(); }, [](TDBF &t) { t.Prior(); }, -1},
        {"Close without Post", [](TDBF &) {}, [](TDBF &) {}, -1},
        {"Post", [](TDBF &) {}, [](TDBF &t) { t.Post(); }, r1},
        {"Next", [](TDBF &) {}, [](TDBF &t) { t.Next(); }, r1},
        {"Prior", [](TDBF &t) { t.GoToRecord(2); }, [](TDBF &t) { t.Prior(); }, r2},
        {"First", [](TDBF &t) { t.GoToRecord(2); }, [](TDBF &t) { t.First(); }, r2},
        {"Last", [](TDBF &) {}, [](TDBF &t) { t.Last(); }, r1},
        {"GoToRecord", [](TDBF &) {}, [](TDBF &t) { t.GoToRecord(3); }, r1},
        {"Append", [](TDBF &) {}, [](TDBF &t) { t.Append(); }, r1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the same aged bytes.
        writeAll(path, original);
        TDBF t;
        t.SetTableName(path);
        t.Open();
        c.before(t);
        t.SetFieldData(1, QStringLiteral("new"));
        c.after(t);
        // Modified stays true exactly in the cases where nothing was written.
        EXPECT_EQ(t.Modified(), c.writtenAt < 0);
        t.Close();
        QByteArray b = readAll(path);
        if (c.writtenAt < 0) {
            EXPECT_EQ(b, original);
            continue;
        }
        // "new" padded to the 5-byte width with spaces.
        EXPECT_EQ(b.mid(c.writtenAt, 5), QByteArray("new  "));
        // Writing the record also stamps today's date into header bytes 1-3.
        EXPECT_EQ(b.mid(1, 3), todayBytes());
    }
}

TEST(DbfNavigation, PostWritesEvenWithoutChange)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    ageHeaderDate(path);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    // Post with nothing changed still writes, as the refreshed header date shows.
    t.Post();
    t.Close();
    EXPECT_EQ(readAll(path).mid(1, 3), todayBytes());
}

TEST(DbfNavigation, ChangeMadeWithoutRecordIsDroppedByAppend)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.dbf"));
    createTable(path, {{"v", fkCharacter, 5}});
    // Header and descriptor bytes of the empty one-field table: 32 * 2 + 1 = 65.
    const QByteArray header = readAll(path).left(32 * 2 + 1);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    t.SetFieldData(1, QStringLiteral("lost")); // RecNo is 0: no record to belong to
    t.Append();
    // The new record starts blank; the value set before Append is not carried over.
    EXPECT_EQ(t.GetFieldData(1), QString());
    t.Close();
    const QByteArray b = readAll(path);
    // Bytes 8-64 hold the header and record lengths, the rest of the header and the descriptor.
    // Bytes 1-7 are left out because Append changes the date and the count.
    EXPECT_EQ(b.mid(8, 57), header.mid(8, 57)) << "the header must not be overwritten";
    // Exactly one blank 6-byte record and the end mark follow the header; "lost" reaches the file
    // nowhere.
    EXPECT_EQ(b.mid(65), QByteArray("      \x1A"));
}

TEST(DbfNavigation, LongWalksBothWaysAndWritesInBetween)
{
    // More records than one read-ahead window holds.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.dbf"));
    const int n = 3000;
    std::vector<QByteArray> records;
    for (int i = 1; i <= n; ++i)
        records.push_back(QByteArray(" ") + QByteArray::number(i).leftJustified(100, '.'));
    writeAll(path, rawTable({{"V", 'C', 100}}, records));
    auto expect = [](int i) { return QString::number(i).leftJustified(100, u'.'); };

    TDBF t;
    t.SetTableName(path);
    t.Open();
    ASSERT_EQ(t.RecordCount(), n);
    t.First();
    // The loop's last Next runs at record 3000 and stays there.
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(t.GetFieldData(1), expect(i)) << i;
        t.Next();
    }
    t.Last();
    // Prior at record 1 on the last pass stays in place.
    for (int i = n; i >= 1; --i) {
        ASSERT_EQ(t.GetFieldData(1), expect(i)) << i;
        t.Prior();
    }
    // A change in the middle of a walk is written and then read back, not the old bytes.
    t.GoToRecord(1500);
    t.SetFieldData(1, QStringLiteral("changed"));
    // Next writes the pending change to record 1500. Prior must then show the written value, not
    // bytes read before the change.
    t.Next();
    t.Prior();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("changed"));
    t.Next();
    // The neighbouring record is untouched by the write.
    EXPECT_EQ(t.GetFieldData(1), expect(1501));
    t.Close();
}

// ------------------------------------------------------------------ states and messages

TEST(DbfMessages, StateRulesAndTheirTexts)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    TDBF t;
    // A TDBF that was never opened refuses Close.
    EXPECT_EQ(errorOf([&] { t.Close(); }), QStringLiteral("Close: Файл не открыт"));
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), QStringLiteral("CreateTable: Необходимо указать имя файла"));
    t.SetTableName(dir.filePath(QStringLiteral("new.dbf")));
    // Fields are required before CreateTable, and a refused CreateTable leaves no file behind.
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), QStringLiteral("CreateTable: Не заданы описания полей"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.dbf"))));
    t.SetTableName(dir.filePath(QStringLiteral("missing.dbf")));
    // The message names the path that was not found.
    EXPECT_EQ(errorOf([&] { t.Open(); }),
              QStringLiteral("Open: Не найден файл ") + dir.filePath(QStringLiteral("missing.dbf")));
    EXPECT_FALSE(t.Active());
    // On a closed table, each header or record operation raises its own message. Append reports a
    // save error.
    EXPECT_EQ(errorOf([&] { t.ReadHeader(); }), kReadHeaderError);
    EXPECT_EQ(errorOf([&] { t.WriteHeader(); }), QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла"));
    EXPECT_EQ(errorOf([&] { t.WriteRecord(); }), QStringLiteral("WriteRecord: Ошибка сохранения записи"));
    EXPECT_EQ(errorOf([&] { t.Append(); }), QStringLiteral("Append: Ошибка сохранения записи"));
    EXPECT_EQ(errorOf([&] { t.SetDbfDate(QDate(2006, 12, 5)); }),
              QStringLiteral("SetDbfDate: Ошибка записи в заголовок файла"));

    t.SetTableName(path);
    t.Open();
    // While open: a second Open, CreateTable, a new name, a change of Exclusive and new field
    // definitions are all refused with their own texts.
    EXPECT_EQ(errorOf([&] { t.Open(); }), QStringLiteral("Open: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { t.CreateTable(); }), QStringLiteral("CreateTable: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { t.SetTableName(QStringLiteral("x.dbf")); }),
              QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(errorOf([&] { t.SetExclusive(true); }),
              QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("x"), fkCharacter, 1, 0); }),
              QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
    // An invalid QDate is refused.
    EXPECT_EQ(errorOf([&] { t.SetDbfDate(QDate()); }), QStringLiteral("SetDbfDate: Неверное значение даты"));
    EXPECT_EQ(t.TableName(), path);
    EXPECT_TRUE(t.Active());
    // The header then holds 106, 12, 5 (2006 - 1900, month, day), which is checked after Close.
    t.SetDbfDate(QDate(2006, 12, 5));
    EXPECT_EQ(t.LastUpdate(), QDate(2006, 12, 5));
    t.Close();
    EXPECT_EQ(readAll(path).mid(1, 3), QByteArray("\x6A\x0C\x05"));
    EXPECT_FALSE(t.Active());
    // Close clears the field and record counts that Open read.
    EXPECT_EQ(t.FieldCount(), 0);
    EXPECT_EQ(t.RecordCount(), 0);
    t.Reopen(); // from closed: just Open
    EXPECT_EQ(t.RecordCount(), 3);
    // From the open state, Reopen gives the same count again.
    t.Reopen();
    EXPECT_EQ(t.RecordCount(), 3);
    t.Close();
}

TEST(DbfMessages, CreateTableReplacesAFileAndReportsTheSystemError)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    TDBF t;
    t.SetTableName(path);
    // Definitions for a new one-field table. CreateTable is called over the existing three-record
    // file.
    t.AddFieldDefs(QStringLiteral("n"), fkNumeric, 4, 0);
    {
        // not while somebody else has the file open
        TDBF other;
        other.SetTableName(path);
        other.Open();
        const QByteArray before = readAll(path);
        const QString err = errorOf([&] { t.CreateTable(); });
        EXPECT_TRUE(err.startsWith(QStringLiteral("Невозможно создать файл ") + path)) << err.toStdString();
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(readAll(path), before);
        other.Close();
    }
    // Once the other handle is closed, the old file is replaced: 32 + 32 + 1 header bytes plus the
    // end mark give 66.
    t.CreateTable();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.FieldInfo(1).Type, 'N');
    t.Close();
    EXPECT_EQ(readAll(path).size(), 66);

    TDBF u;
    u.SetTableName(dir.filePath(QStringLiteral("no/such/folder/t.dbf")));
    u.AddFieldDefs(QStringLiteral("n"), fkNumeric, 4, 0);
    // A missing folder raises EFCreateError, whose message starts with the full path.
    try {
        u.CreateTable();
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Невозможно создать файл ") +
                                           dir.filePath(QStringLiteral("no/such/folder/t.dbf"))))
            << e.what();
    }
    EXPECT_FALSE(u.Active());
}

TEST(DbfMessages, WriteFailures)
{
    QTemporaryDir dir;
    {
        SCOPED_TRACE("header cannot be written");
        TDBF t;
        t.SetTableName(dir.filePath(QStringLiteral("h.dbf")));
        t.AddFieldDefs(QStringLiteral("v"), fkCharacter, 5, 0);
        // 20 bytes is less than the 32-byte header, so the header write fails. The table is still
        // reported active and is closed by the caller.
        FileSizeLimit limit(20);
        EXPECT_EQ(errorOf([&] { t.CreateTable(); }), QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла"));
        EXPECT_TRUE(t.Active());
        t.Close();
    }
    {
        SCOPED_TRACE("end mark cannot be written");
        TDBF t;
        t.SetTableName(dir.filePath(QStringLiteral("e.dbf")));
        t.AddFieldDefs(QStringLiteral("v"), fkCharacter, 5, 0);
        // 65 bytes hold the header, one descriptor and the terminator. The end mark would be byte
        // 66, so only that write fails.
        FileSizeLimit limit(65);
        EXPECT_EQ(errorOf([&] { t.CreateTable(); }), QStringLiteral("CreateTable: Ошибка записи EOF"));
        t.Close();
    }
    // An appended record is written when it is posted, or blank at Close.
    struct AppendCase {
        const char *label;
        std::function<void(TDBF &)> write;
        bool staysOpen;
    };
    const AppendCase appendCases[] = {
        {"record cannot be posted", [](TDBF &t) { t.Post(); }, true},
        {"record cannot be written at Close", [](TDBF &t) { t.Close(); }, false},
    };
    for (const AppendCase &c : appendCases) {
        SCOPED_TRACE(c.label);
        // threeRecords over the same path replaces the file, so each case starts from three fresh
        // records.
        const QString path = threeRecords(dir);
        const QByteArray before = readAll(path);
        TDBF t;
        t.SetTableName(path);
        t.Open();
        {
            // The limit equals the current 84 bytes (65 + 3 * 6 + 1). Any byte the new record
            // needs beyond that cannot be written.
            FileSizeLimit limit(rlim_t(before.size()));
            t.Append();
            t.SetFieldData(1, QStringLiteral("r4"));
            // Both ways of writing the appended record report the Append message.
            EXPECT_EQ(errorOf([&] { c.write(t); }), QStringLiteral("Append: Ошибка сохранения записи"));
        }
        // A failed Post leaves the table open; a failed Close leaves it closed.
        EXPECT_EQ(t.Active(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(t.RecordCount(), 3); // the count follows the file
            // After the failed Post the cursor is back on the last record that exists.
            EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r3"));
            t.Close();
        }
        // The file is byte for byte as before, count and end mark included.
        EXPECT_EQ(readAll(path), before);
    }
}

// ------------------------------------------------------------------ damaged files

TEST(DbfDamaged, RefusedWithoutReadingPastTheBuffer)
{
    const std::vector<RawField> fields{{"NAME", 'C', 4}, {"PRICE", 'N', 5, 1}};
    // The good file has two fields: a 97-byte header (32 + 2 * 32 + 1) and 10-byte records (1 + 4
    // + 5). Each case below changes one thing in it.
    const QByteArray good = rawTable(fields, {" abcd 12.5", " efgh  3.0"});
    std::vector<RawField> wide;
    for (int i = 0; i < 16; ++i)
        wide.push_back({"W", 'C', 250});
    struct Case {
        const char *label;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    auto mutate = [&](const char *label, auto change) {
        QByteArray b = good;
        change(b);
        cases.push_back({label, b});
    };
    // The widths give 10, but the header says 11.
    mutate("widths do not add up", [](QByteArray &b) { put16(b, 10, 11); });
    mutate("record length below the widths", [](QByteArray &b) { put16(b, 10, 9); });
    // 0xFFFF points far past the end of a file of 118 bytes.
    mutate("header length beyond the file", [](QByteArray &b) { put16(b, 8, 0xFFFF); });
    mutate("header length below 33", [](QByteArray &b) { put16(b, 8, 32); });
    // 96 leaves no byte for the 0x0D terminator that follows the two descriptors.
    mutate("header length without room for the end mark", [](QByteArray &b) { put16(b, 8, 96); });
    // 40 leaves no room for even one full 32-byte descriptor after the header block.
    mutate("header length with no field", [](QByteArray &b) { put16(b, 8, 40); });
    // The second field's width becomes 0 and the record length is set to 5 so the sums still
    // match; the zero width alone must be refused.
    mutate("field of width 0", [](QByteArray &b) {
        b[64 + 16] = 0;
        put16(b, 10, 5);
    });
    // A terminator at 32 means no fields at all.
    mutate("end mark in place of the first descriptor", [](QByteArray &b) { b[32] = 0x0D; });
    mutate("file shorter than a header", [](QByteArray &b) { b.truncate(20); });
    mutate("empty file", [](QByteArray &b) { b.clear(); });
    // 16 fields of 250 make records of 4001 bytes, one over the 4000 the full-buffer test reaches.
    cases.push_back({"record longer than the record buffer", rawTable(wide, {QByteArray(4001, 'x')})});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.dbf"));
        writeAll(path, c.bytes);
        TDBF t;
        t.SetTableName(path);
        EXPECT_EQ(errorOf([&] { t.Open(); }), kReadHeaderError);
        EXPECT_TRUE(t.Active()); // open, so that the caller's Close works
        EXPECT_EQ(t.FieldCount(), 0);
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_EQ(errorOf([&] { t.GetFieldData(1); }), QStringLiteral("GetFieldData: Неверный номер поля: 1"));
        EXPECT_EQ(errorOf([&] { t.Append(); }), QStringLiteral("Append: Ошибка сохранения записи"));
        t.Close();
        EXPECT_EQ(readAll(path), c.bytes) << "a refused file is not touched";
    }
}

TEST(DbfDamaged, CountBeyondTheEndIsHeldToTheRecordsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.dbf"));
    // Three 5-byte records: 65 + 15 + 1 = 81 bytes. Chopping 3 leaves 78, so record 3 has only 3
    // of its 5 bytes.
    QByteArray b = rawTable({{"V", 'C', 4}}, {" aaaa", " bbbb", " cccc"});
    b.chop(1 + 2);           // the end mark and part of record 3 are gone
    put32(b, 4, 7);          // and the header claims seven records
    writeAll(path, b);

    TDBF t;
    t.SetTableName(path);
    t.Open();
    // Only whole records count: (78 - 65) / 5 = 2, while the header still says 7.
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.HeaderRecordCount(), 7u);
    t.Last();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("bbbb"));
    t.Close();
    EXPECT_EQ(readAll(path), b) << "opening and reading change nothing";

    // The append goes after the two whole records, over the partial one. The count becomes 3 and
    // the file 65 + 3 * 5 + 1 = 81 bytes.
    appendRow(path, {QStringLiteral("dddd")});
    const QByteArray after = readAll(path);
    EXPECT_EQ(get32(after, 4), 3u);
    EXPECT_EQ(after.size(), 65 + 3 * 5 + 1);
    EXPECT_EQ(column(path, 1), (QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("dddd")}));
}

TEST(DbfDamaged, HeaderWithRoomAfterTheDescriptorsIsRead)
{
    // Some writers leave room after the end mark; the records start at the header length.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("room.dbf"));
    // The file made here is 97 bytes with its end mark. Chopping that mark and adding 263 zeros
    // gives a header length of 360. The descriptors still end at their 0x0D terminator.
    QByteArray b = rawTable({{"A", 'C', 3}, {"B", 'N', 4, 1}}, {});
    b.chop(1);
    b += QByteArray(263, '\0');
    put16(b, 8, b.size());
    put32(b, 4, 1);
    // One record: delete flag, "xyz" in A and " 2.5" in B, 1 + 3 + 4 = 8 bytes.
    b += QByteArray(" xyz 2.5");
    b += char(0x1A);
    writeAll(path, b);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    EXPECT_EQ(t.FieldCount(), 2);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("xyz"));
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("2,5"));
    t.Close();
}

TEST(DbfDamaged, RecordGoneAfterOpenRaisesReadError)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    // 65 + 2 * 6 keeps records 1 and 2 and removes record 3 after Open counted it.
    ASSERT_TRUE(QFile::resize(path, 65 + 2 * 6));
    // The move to record 3 fails with a read error, and the table stays usable for the records
    // still there.
    EXPECT_EQ(errorOf([&] { t.GoToRecord(3); }), QStringLiteral("ReadRecord: Ошибка чтения записи"));
    EXPECT_TRUE(t.Active());
    t.GoToRecord(2);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("r2"));
    t.Close();
}

// ------------------------------------------------------------------ sharing

TEST(DbfSharing, ExclusiveKeepsOthersOut)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    // The message names the file, not its full path, and puts a carriage return between its two
    // lines.
    const QString inUse = QStringLiteral("Файл three.dbf невозможно открыть в монопольном") + QChar(13) +
                          QStringLiteral("режиме, т.к. он уже используется другой программой");
    // Both orders: an exclusive open keeps a shared one out, and a shared open keeps an exclusive
    // one out.
    for (bool firstExclusive : {true, false}) {
        TDBF a, b;
        a.SetTableName(path);
        a.SetExclusive(firstExclusive);
        a.Open();
        b.SetTableName(path);
        b.SetExclusive(!firstExclusive);
        EXPECT_EQ(errorOf([&] { b.Open(); }), inUse);
        // A refused Open leaves b closed, so it can try again once a is closed.
        EXPECT_FALSE(b.Active());
        a.Close();
        b.Open();
        EXPECT_EQ(b.RecordCount(), 3);
        b.Close();
    }
}

TEST(DbfSharing, SharedOpensSeeEachOtherAfterReopenAndAppendsDoNotCollide)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    TDBF a, b;
    a.SetTableName(path);
    b.SetTableName(path);
    a.Open();
    b.Open();
    b.Append();
    b.SetFieldData(1, QStringLiteral("fromB"));
    b.Post();
    EXPECT_EQ(a.RecordCount(), 3); // as read at Open
    b.Close();
    // a's append goes after the record b added meanwhile, not over it
    a.Append();
    // Append takes the count from the file: b's record made it 4, and a's new record is 5.
    EXPECT_EQ(a.RecordCount(), 5);
    a.SetFieldData(1, QStringLiteral("fromA"));
    a.Post();
    a.Close();
    EXPECT_EQ(column(path, 1), (QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
                                            QStringLiteral("fromB"), QStringLiteral("fromA")}));
}

TEST(DbfSharing, ProcessWritingMeanwhileIsSeenAfterReopen)
{
    QTemporaryDir dir;
    const QString path = threeRecords(dir);
    TDBF t;
    t.SetTableName(path);
    t.Open();
    // another process rewrites record 2 while the table is open here
    const ToolResult r = RunPython(QStringLiteral("import sys\n"
                                                "with open(sys.argv[1], 'r+b') as f:\n"
                                                "    f.seek(65 + 6 + 1); f.write(b'other')\n"),
                                 {path});
    // The other process wrote "other" at 65 + 6 + 1 = 72, the value bytes of record 2.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Close then Open so that record 2 is read from the file again.
    t.Close();
    t.Open();
    t.GoToRecord(2);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("other"));
    t.Close();
}

// ------------------------------------------------------------------ independent readers and writers

TEST(DbfInterop, DbfreadReadsWhatTheComponentWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.dbf"));
    createTable(path, {{"name", fkCharacter, 24},
                       {"price", fkNumeric, 10, 2},
                       {"qty", fkFloat, 8, 3},
                       {"day", fkDate, 8},
                       {"ok", fkLogical, 1},
                       {"code", fkNumeric, 5}});
    // Comma separator, so inputs such as "1,25" and "-0,5" are accepted as numbers.
    EnvGuard sep("XR_DECIMAL_SEPARATOR", std::string(","));
    const QList<QStringList> rows = {
        {QStringLiteral("Молоко 3,2% «Домик»"), QStringLiteral("12.5"), QStringLiteral("1,25"), QStringLiteral("05.12.06"),
         QStringLiteral("yes"), QStringLiteral("42")},
        {QString(), QString(), QString(), QString(), QString(), QString()},
        {QStringLiteral("Хлеб №2"), QStringLiteral("-0,5"), QStringLiteral("0"), QStringLiteral("31.12.50"),
         QStringLiteral("No"), QStringLiteral("-7")},
    };
    for (const QStringList &r : rows)
        appendRow(path, r);

    // dbfread decodes characters as cp1251 with strict errors, so any byte it cannot decode makes
    // the script fail. It prints header values, fields and records as one JSON object.
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1251', char_decode_errors='strict')\n"
        "h = t.header\n"
        "out = {'version': h.dbversion, 'count': h.numrecords, 'headerlen': h.headerlen,\n"
        "       'recordlen': h.recordlen, 'date': [h.year, h.month, h.day],\n"
        "       'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],\n"
        "       'records': [[None if v is None else str(v) for v in r.values()] for r in t]}\n"
        "print(json.dumps(out, ensure_ascii=False))\n");
    const ToolResult r = RunPython(script, {path});
    // A failing script puts its error output into the assertion message.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("version")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("count")].toInt(), 3);
    // Six descriptors: 32 * 7 + 1 = 225.
    EXPECT_EQ(o[QStringLiteral("headerlen")].toInt(), 32 * 7 + 1);
    // 1 + 24 + 10 + 8 + 8 + 1 + 5 = 57 bytes per record.
    EXPECT_EQ(o[QStringLiteral("recordlen")].toInt(), 1 + 24 + 10 + 8 + 8 + 1 + 5);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(o[QStringLiteral("date")].toArray(),
              (QJsonArray{today.year() - 1900, today.month(), today.day()}));
    EXPECT_EQ(QJsonDocument(o[QStringLiteral("fields")].toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([["NAME","C",24,0],["PRICE","N",10,2],["QTY","F",8,3],["DAY","D",8,0],)"
                         R"(["OK","L",1,0],["CODE","N",5,0]])"));
    const QJsonArray records = o[QStringLiteral("records")].toArray();
    ASSERT_EQ(records.size(), 3);
    auto texts = [](const QJsonValue &v) {
        QStringList out;
        for (const QJsonValue &x : v.toArray())
            out << (x.isNull() ? QStringLiteral("<None>") : x.toString());
        return out;
    };
    EXPECT_EQ(texts(records[0]), (QStringList{QStringLiteral("Молоко 3,2% «Домик»"), QStringLiteral("12.5"),
                                              QStringLiteral("1.25"), QStringLiteral("2006-12-05"),
                                              QStringLiteral("True"), QStringLiteral("42")}));
    // In the blank record the test expects dbfread to give an empty string for the character field
    // and None for every numeric, date and logical field.
    EXPECT_EQ(texts(records[1]), (QStringList{QString(), QStringLiteral("<None>"), QStringLiteral("<None>"),
                                              QStringLiteral("<None>"), QStringLiteral("<None>"),
                                              QStringLiteral("<None>")}));
    EXPECT_EQ(texts(records[2]), (QStringList{QStringLiteral("Хлеб №2"), QStringLiteral("-0.5"), QStringLiteral("0.0"),
                                              QStringLiteral("2050-12-31"), QStringLiteral("False"),
                                              QStringLiteral("-7")}));

    // and the component reads back what it wrote, in its own text form
    TDBF t;
    t.SetTableName(path);
    t.Open();
    QStringList first;
    for (int f = 1; f <= t.FieldCount(); ++f)
        first << t.GetFieldData(f);
    t.Close();
    // The component's own text forms: comma separator, the field's decimals padded out, dates as
    // dd.mm.yy and logicals as True.
    EXPECT_EQ(first, (QStringList{QStringLiteral("Молоко 3,2% «Домик»"), QStringLiteral("12,50"),
                                  QStringLiteral("1,250"), QStringLiteral("05.12.06"), QStringLiteral("True"),
                                  QStringLiteral("42")}));
}

TEST(DbfInterop, Cp866TableOfAnotherWriterIsReadAndExtended)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("database.dbf"));
    // An independent writer: raw bytes, language byte 0x26, names in code page 866.
    const QString writer = QStringLiteral(
        "import struct, sys\n"
        "fields = [(b'NAME', b'C', 30, 0), (b'PRICE', b'N', 8, 2), (b'DAY', b'D', 8, 0)]\n"
        "rows = [('Молоко пастеризованное', '12.50', '20061205'), ('Ёлка №5 ёж', '-3.00', '        ')]\n"
        "hl = 32 * (len(fields) + 1) + 1\n"
        "rl = 1 + sum(f[2] for f in fields)\n"
        "out = struct.pack('<BBBBIHH17xB2x', 3, 106, 12, 5, len(rows), hl, rl, 0x26)\n"
        "for n, t, w, d in fields:\n"
        "    out += struct.pack('<11sc4xBB14x', n, t, w, d)\n"
        "out += b'\\r'\n"
        "for name, price, day in rows:\n"
        "    out += b' ' + name.encode('cp866').ljust(30) + price.encode().rjust(8) + day.encode()\n"
        "out += b'\\x1a'\n"
        "open(sys.argv[1], 'wb').write(out)\n");
    // The writer packs a 32-byte header with count, lengths and the language byte 0x26 at offset
    // 29. Each descriptor is 32 bytes, and cp866 names and values follow.
    ToolResult r = RunPython(writer, {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    EnvGuard sep("XR_DECIMAL_SEPARATOR", std::string(","));
    TDBF t;
    t.SetTableName(path);
    t.Open();
    // The language byte is read from the file as the other writer set it.
    EXPECT_EQ(t.LanguageByte(), 0x26);
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("Молоко пастеризованное"));
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("12,50"));
    EXPECT_EQ(t.GetFieldData(3), QStringLiteral("05.12.06"));
    t.Next();
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("Ёлка №5 ёж"));
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("-3,00"));
    // A blank date reads as an empty string.
    EXPECT_EQ(t.GetFieldData(3), QString());
    // What the component adds is in 866 as well, so the other side reads it as written.
    t.Append();
    // Field 3 is left blank by this append, so dbfread shows None for its date.
    t.SetFieldData(1, QStringLiteral("Щука свежая №1"));
    t.SetFieldData(2, QStringLiteral("99,9"));
    t.Post();
    t.Close();

    // dbfread decodes with cp866 strict, so 1251 bytes in the new record would make the script
    // fail.
    r = RunPython(QStringLiteral("import sys, dbfread\n"
                                 "for rec in dbfread.DBF(sys.argv[1], encoding='cp866', char_decode_errors='strict'):\n"
                                 "    print('|'.join(str(v) for v in rec.values()))\n"),
                  {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "99,9" is stored to the field's 2 decimals and read back by dbfread as 99.9.
    EXPECT_EQ(r.out, QStringLiteral("Молоко пастеризованное|12.5|2006-12-05\n"
                                    "Ёлка №5 ёж|-3.0|None\n"
                                    "Щука свежая №1|99.9|None\n"));
}
