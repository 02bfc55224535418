// The writers of reports that leave the console: CSV lines and quoting, exact amounts in
// kopecks, the PDF read back by pdftotext, and a save that leaves nothing half-written.
#include "CsvWriter.h"
#include "DbfFixture.h"
#include "ExternalTools.h"
#include "Money.h"
#include "ReportFiles.h"
#include "ReportPdf.h"
#include "ReportTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xr::services;

// CsvField quotes a field only when it holds ';', a double quote or a line break, and doubles the
// inner quotes. A comma, edge blanks and an empty field stay bare: say "hi" becomes "say ""hi""".
TEST(CsvWriter, QuotesOnlyWhereAFieldNeedsIt)
{
    const struct {
        const char *value, *field;
    } cases[] = {
        {"ККМ 1", "ККМ 1"},           {"", ""},
        {"a;b", "\"a;b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""}, {"lf\nonly", "\"lf\nonly\""},
        {"1234,50", "1234,50"},       {" blanks ", " blanks "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.value)), QString::fromUtf8(c.field)) << c.value;
    // CsvLine joins the fields with ';' and adds no line end, so an empty last field leaves a
    // trailing ';'.
    EXPECT_EQ(CsvLine({"a", "b;c", ""}), "a;\"b;c\";");
    // CsvDocument starts with the UTF-8 byte order mark and ends every line with CR LF, the last
    // line included.
    EXPECT_EQ(CsvDocument({{"Касса", "Дата"}, {"1", "x"}}),
              QByteArray("\xEF\xBB\xBF") + QString("Касса;Дата\r\n1;x\r\n").toUtf8());
}

// The rows hold a separator, quotes, a CR LF inside a cell and a long Cyrillic cell, so every
// quoting rule is read back. CsvCells puts its failure text into error.
TEST(CsvWriter, PythonReadsEveryCellBack)
{
    QTemporaryDir dir;
    const QList<QStringList> lines = {{"Касса", "Примечание", "Сумма"},
                                      {"ККМ 1", "точка; запятая", "10,5"},
                                      {"ККМ 2", "кавычки \"в\" тексте", ""},
                                      {"ККМ 3", "две\r\nстроки", QString(100, QChar(u'Я'))}};
    const QString path = dir.filePath("t.csv");
    ASSERT_TRUE(dbftest::writeAll(path, CsvDocument(lines)));
    QString error;
    EXPECT_EQ(CsvCells(path, &error), lines) << error.toStdString();
}

// ParseKopecks takes an optional minus, digits, and up to two fraction digits; zeros beyond two
// are allowed ("10,500" gives 1050) but "10,555" is refused. A 13-digit integer part is taken and
// 14 digits are refused. An empty text, a lone sign, a plus, grouping blanks and an exponent give
// nullopt.
TEST(Money, KopecksOfStoredAmounts)
{
    const struct {
        const char *text;
        std::optional<qint64> kopecks;
    } cases[] = {
        {"0", 0},          {"1234,50", 123450}, {"1234,5", 123450}, {"0,10", 10},     {",5", 50},
        {"7,", 700},       {"-12,34", -1234},   {"10,500", 1050},   {"1500", 150000}, {"9999999999999,99", 999999999999999},
        {"", {}},          {"12a", {}},         {"1,2,3", {}},      {"1 000", {}},    {"10,555", {}},
        {"-", {}},         {",", {}},           {"12345678901234", {}}, {"1e5", {}},  {"+5", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseKopecks(QString::fromUtf8(c.text)), c.kopecks) << c.text;

    // With the separator set to ".", both "." and "," are accepted, but not both in one text. The
    // guard puts the variable back at the end of the test.
    dbftest::EnvGuard sep("XR_DECIMAL_SEPARATOR", ".");
    EXPECT_EQ(ParseKopecks("12.5"), 1250) << "the regional separator, as field 5 is written";
    EXPECT_EQ(ParseKopecks("12,5"), 1250);
    EXPECT_EQ(ParseKopecks("1.2,5"), std::nullopt);
}

// With true, FormatKopecks always shows two decimals. With false it drops trailing zeros, and the
// comma too when nothing is left: 10 gives "0,1". The grouped form puts a blank between thousands.
TEST(Money, TextsOfKopecks)
{
    const struct {
        qint64 k;
        const char *two, *shortest, *grouped;
    } cases[] = {
        {0, "0,00", "0", "0,00"},
        {10, "0,10", "0,1", "0,10"},
        {123450, "1234,50", "1234,5", "1 234,50"},
        {100000000, "1000000,00", "1000000", "1 000 000,00"},
        {-1234, "-12,34", "-12,34", "-12,34"},
        {-123456789, "-1234567,89", "-1234567,89", "-1 234 567,89"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatKopecks(c.k, true), QString::fromUtf8(c.two)) << c.k;
        EXPECT_EQ(FormatKopecks(c.k, false), QString::fromUtf8(c.shortest)) << c.k;
        EXPECT_EQ(FormatKopecksGrouped(c.k), QString::fromUtf8(c.grouped)) << c.k;
    }
    // Ten thousand additions of 10 kopecks in integers give exactly 100000 kopecks, shown as
    // "1000,00" with no rounding drift. Adding the qint64 maximum then sets the overflow flag.
    KopeckSum s;
    for (int i = 0; i < 10000; ++i)
        s.add(*ParseKopecks("0,10"));
    EXPECT_EQ(FormatKopecks(s.value, true), "1000,00");
    s.add(std::numeric_limits<qint64>::max());
    EXPECT_TRUE(s.overflow);
}

// Text lines of pdftotext with the blanks between cells made one blank.
QStringList pdfLines(const QString &path)
{
    QStringList out;
    for (QString line : PdfText(path).split('\n')) {
        line = line.simplified();
        // Empty lines are dropped, so the result holds only lines with text.
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

TEST(ReportPdf, TextInRowOrderOnA4WithFooterAndEmbeddedCyrillic)
{
    ReportTable t;
    t.heading = {"Кассовая книга", "Магазин ХР"};
    t.columns = {"Касса", "Выручка"};
    t.rightAlign = {false, true};
    // Row i earns i,00, so the total 11325,00 is 1+…+150 = 150·151/2.
    for (int i = 1; i <= 150; ++i)
        t.rows << ReportTable::Row{ReportTable::RowKind::Entry, {QString("ККМ %1").arg(i), QString("%1,00").arg(i)}};
    t.rows << ReportTable::Row{ReportTable::RowKind::Total, {"Итого", "11325,00"}};
    t.notes = {"Пропущено записей с неверной датой: 2"};

    QString error;
    const QByteArray pdf = ReportPdf(t, &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    ASSERT_TRUE(dbftest::writeAll(path, pdf));

    const int pages = PdfPages(path);
    // The page count read back here, not a fixed number, drives the heading and footer checks
    // below.
    EXPECT_GE(pages, 2) << "150 rows do not fit one page";
    const QString info = RunTool("pdfinfo", {path}).out;
    // pdfinfo gives A4 portrait as 595 by 841 or 842 points, with an optional fraction, so the
    // pattern allows both.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << "A4 portrait: " << info.toStdString();
    const QString fonts = PdfFonts(path);
    EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
    // mid(2) skips the two heading lines of the pdffonts output. Each remaining font line must
    // contain " yes ".
    for (const QString &line : fonts.split('\n').mid(2))
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(" yes ")) << "embedded: " << line.toStdString();
        }

    const QStringList lines = pdfLines(path);
    QStringList rows, footers;
    int columnHeadings = 0;
    // Each line is sorted by its start: entry and total rows, page footers, and the column heading
    // line, which is counted each time it appears.
    for (const QString &l : lines) {
        if (l.startsWith("ККМ ") || l.startsWith("Итого"))
            rows << l;
        if (l.startsWith("Страница "))
            footers << l;
        if (l == "Касса Выручка")
            ++columnHeadings;
    }
    // 150 entry rows plus the total row make 151.
    ASSERT_EQ(rows.size(), 151) << lines.join('\n').toStdString();
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(rows[i - 1], QString("ККМ %1 %1,00").arg(i));
    EXPECT_EQ(rows.last(), "Итого 11325,00");
    // The heading repeats once per page, so its count must equal the page count.
    EXPECT_EQ(columnHeadings, pages) << "the column headings open every page";
    QStringList expectedFooters;
    for (int p = 1; p <= pages; ++p)
        expectedFooters << QString("Страница %1 из %2").arg(p).arg(pages);
    EXPECT_EQ(footers, expectedFooters);
    EXPECT_EQ(lines.first(), "Кассовая книга");
    EXPECT_TRUE(lines.contains("Пропущено записей с неверной датой: 2"));
}

TEST(ReportFiles, SavedWholeIntoAFolderMadeForIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("нет/такой/папки/отчет.csv");
    // SaveReportFile makes the missing folders along the path. On success its message is "Отчет
    // сохранен: " followed by the path.
    const SaveOutcome out = SaveReportFile(path, "данные");
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(out.message, "Отчет сохранен: " + path);
    EXPECT_EQ(dbftest::readAll(path), QByteArray("данные"));
    // Saved again over the old file: replaced whole, no temporary left.
    EXPECT_TRUE(SaveReportFile(path, "новые").saved);
    EXPECT_EQ(dbftest::readAll(path), QByteArray("новые"));
    // After the overwrite, the folder holds only the target, hidden entries included, so no
    // temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"отчет.csv"});
}

TEST(ReportFiles, AFolderThatCannotTakeTheFileIsNamedWithTheReason)
{
    QTemporaryDir dir;
    // A file where the folder should be.
    ASSERT_TRUE(dbftest::writeAll(dir.filePath("file"), "x"));
    // The folder cannot be made because a regular file stands at its path. The message must start
    // with the prefix and go on to a reason.
    const QString underFile = dir.filePath("file/отчет.pdf");
    SaveOutcome out = SaveReportFile(underFile, "pdf");
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.message.startsWith("Не могу сохранить отчет в файл " + underFile + ": ")) << out.message.toStdString();

    // A folder this user may not write into: nothing new stands there afterwards.
    const QString ro = ReadOnlyFolder(dir.filePath("ro"));
    // The entries are taken before and after the save, hidden ones included, so any file the
    // failed save left behind would show.
    const QStringList before = QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString target = ro + "/отчет.csv";
    out = SaveReportFile(target, "new");
    const QStringList after = QDir(ro).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The second listing is taken before RestoreFolder, so the check sees the folder exactly as
    // the save left it.
    RestoreFolder(dir.filePath("ro"));
    EXPECT_FALSE(out.saved);
    const QString prefix = "Не могу сохранить отчет в файл " + target + ": ";
    EXPECT_TRUE(out.message.startsWith(prefix)) << out.message.toStdString();
    EXPECT_GT(out.message.size(), prefix.size()) << "with the reason";
    EXPECT_EQ(after, before);
}

TEST(ReportFiles, DocumentsFolderAndDates)
{
    {
        dbftest::EnvGuard docs("XR_DOCUMENTS_DIR", "/tmp/xr-docs/");
        // The trailing slash of XR_DOCUMENTS_DIR is removed.
        EXPECT_EQ(DocumentsFolder(), "/tmp/xr-docs");
    }
    // nullopt unsets the variable; DocumentsFolder must still give a non-empty path.
    dbftest::EnvGuard docs("XR_DOCUMENTS_DIR", std::nullopt);
    EXPECT_FALSE(DocumentsFolder().isEmpty());
    dbftest::EnvGuard format("XR_SHORT_DATE", "yyyy-MM-dd");
    // The day and month get leading zeros in dd.MM.yyyy form, even when XR_SHORT_DATE asks for
    // another format.
    EXPECT_EQ(ReportDate(QDate(2026, 3, 5)), "05.03.2026") << "file names and headings keep dd.MM.yyyy";
}
