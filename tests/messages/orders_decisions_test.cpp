// Orders decisions: header parsing, find-next with its position rule, the directory scan.
#include "CodePage.h"
#include "Orders.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace xr::orders;

// Each case checks the number and date on their own. The number is up to eight characters after
// "Приказ № ", taken from the first line that holds that mark. The date comes from the first line
// holding " от ". In the first case the date is "05.03.2008 ", and it keeps the blank before "г.".
TEST(OrderHeaderParsing, NumberAndDateOfTheFirstLinesHoldingTheirMarks)
{
    const struct {
        const char *name;
        QStringList lines;
        const char *number, *date;
    } cases[] = {
        {"the usual header: always eight characters after the mark",
         {"Приказ № 12 от 05.03.2008 г. В связи с инвентаризацией"}, "12 от 05", "05.03.2008 "},
        {"a long number is cut to eight", {"Приказ № 1234567890 от 01.02.2009 г. В связи с"}, "12345678", "01.02.2009 "},
        {"fewer than eight at the line's end", {"Приказ № 77"}, "77", ""},
        {"the mark at the line's end", {"Приказ № "}, "", ""},
        {"no blank after №: not the mark", {"Приказ №12 от 05.03.2008 г. В связи"}, "", "05.03.2008 "},
        {"date without \" г. В связи\" on its line is empty", {"Приказ № 5 от 05.03.2008 г."}, "5 от 05.", ""},
        {"each value from its own first line",
         {"Москва", "Приказ № 0042", "Основание: письмо от 01.01.2001 г. В связи с переездом",
          "Приказ № 99 от 02.02.2002 г. В связи"},
         "0042", "01.01.2001 "},
        {"only the first line with \" от \" is looked at",
         {"Отчёт от склада", "Приказ № 3 от 03.03.2003 г. В связи"}, "3 от 03.", ""},
        {"\" г. В связи\" before \" от \" gives no date", {" г. В связи с приказом от 04.04.2004"}, "", ""},
        {"case-sensitive marks", {"ПРИКАЗ № 1 ОТ 01.01.2001 Г. В СВЯЗИ"}, "", ""},
        {"nothing of an order", {"hello", "world"}, "", ""},
        {"empty file", {}, "", ""},
    };
    // The case name is streamed into each expectation, so a failure names the case that broke.
    for (const auto &c : cases) {
        const OrderHeader h = ParseOrderHeader(c.lines);
        EXPECT_EQ(h.number, QString::fromUtf8(c.number)) << c.name;
        EXPECT_EQ(h.date, QString::fromUtf8(c.date)) << c.name;
    }
}

// OrderLines decodes Windows-1251 bytes and splits at CR LF, at a lone LF and at a lone CR. A
// final line end adds no empty last line.
TEST(OrderHeaderParsing, FilesAreWindows1251AndAnyLineEnd)
{
    const QString text = "Магазин\r\nПриказ № 12 от 05.03.2008 г. В связи с ...\nстрока\rпоследняя\r\n";
    // The encoded result is dereferenced without a check, so the test relies on every character
    // here existing in Windows-1251.
    const QByteArray bytes = *xr::platform::encode(text, xr::platform::CodePage::Win1251);
    EXPECT_EQ(OrderLines(bytes), (QStringList{"Магазин", "Приказ № 12 от 05.03.2008 г. В связи с ...", "строка",
                                              "последняя"}));
    QTemporaryDir dir;
    QFile f(dir.filePath("t0000001.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const auto h = ReadOrderHeader(f.fileName());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->number, "12 от 05");
    EXPECT_EQ(h->date, "05.03.2008 ");
    // ReadOrderHeader gives an empty result for a file it cannot read, so callers test it before
    // use.
    EXPECT_FALSE(ReadOrderHeader(dir.filePath("missing.txt")));
    // OrderKey drops ".txt" from "t0000001.txt" but leaves "tx.txt" whole.
    EXPECT_EQ(OrderKey("t0000001.txt"), "t0000001");
    EXPECT_EQ(OrderKey("tx.txt"), "tx.txt");
}

// ---- Find next ----------------------------------------------------------------

struct Step {
    bool found;
    // Each line end counts as two characters in these offsets.
    int start;    // in the CR LF text
    int position; // afterwards
};

// Each step is one press of find next. The nextPosition of each press is fed back as the next
// start, so the steps form a chain. The length is checked only on a hit, and it must equal the
// searched text's size.
void expectSteps(const QStringList &lines, const QString &s, int p, const std::vector<Step> &steps, const char *name)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const FindResult r = FindNext(lines, s, p);
        SCOPED_TRACE(std::string(name) + ", press " + std::to_string(i + 1));
        EXPECT_EQ(r.found, steps[i].found);
        if (r.found) {
            EXPECT_EQ(r.start, steps[i].start);
            EXPECT_EQ(r.length, s.size());
        }
        EXPECT_EQ(r.nextPosition, steps[i].position);
        p = r.nextPosition;
    }
}

// A hit at start with length n sets the next position to start + n + 1. For "от от от", hits at 0,
// 3 and 6 give positions 3, 6 and 9. A miss resets the position to 0, so the next press finds the
// first hit again. In "abab" the search resumes at 3, past the second "ab" at 2. In
// "первая\r\nвторая строка" the word starts at 6 + 2 + 7 = 15 and gives position 22.
TEST(FindNext, PositionRuleOneCharacterPastTheOccurrence)
{
    const struct {
        const char *name;
        QStringList lines;
        const char *s;
        int p;
        std::vector<Step> steps;
    } cases[] = {
        {"three words: first, second, third, not found, first again",
         {"от от от"}, "от", 0, {{true, 0, 3}, {true, 3, 6}, {true, 6, 9}, {false, 0, 0}, {true, 0, 3}}},
        {"abab: the next search starts past the end, so the second ab is missed",
         {"abab"}, "ab", 0, {{true, 0, 3}, {false, 0, 0}, {true, 0, 3}}},
        {"letter case is ignored on both sides", {"Приказ ПРИКАЗ"}, "приКАЗ", 0, {{true, 0, 7}, {true, 7, 14}}},
        {"line ends count two characters", {"первая", "вторая строка"}, "строка", 0, {{true, 15, 22}, {false, 0, 0}}},
        {"empty text is never found", {"abc"}, "", 0, {{false, 0, 0}}},
        {"not in the text at all", {"abc", "def"}, "xyz", 5, {{false, 0, 0}}},
        {"a position beyond the text", {"abc"}, "a", 50, {{false, 0, 0}, {true, 0, 2}}},
        {"a position kept from another text", {"один", "два"}, "два", 4, {{true, 6, 10}}},
    };
    for (const auto &c : cases)
        expectSteps(c.lines, QString::fromUtf8(c.s), c.p, c.steps, c.name);
}

// NotFoundMessage quotes the text even when it is empty.
TEST(FindNext, NotFoundMessageAndPlainOffsets)
{
    EXPECT_EQ(NotFoundMessage("от"), "Текст \"от\" не найден.");
    EXPECT_EQ(NotFoundMessage(""), "Текст \"\" не найден.");
    // PlainOffset maps an offset in the CR LF text to the same place with one-character line ends.
    // "c" at 6 follows two CR LF pairs, so it maps to 4. The end offset 9 maps to 7.
    const QStringList lines{"ab", "", "cde"};
    // CR LF text "ab\r\n\r\ncde": offsets of a, b, c, e -> in "ab\n\ncde"
    const struct {
        int crlf, plain;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {6, 4}, {8, 6}, {9, 7}};
    for (const auto &c : cases)
        EXPECT_EQ(PlainOffset(lines, c.crlf), c.plain) << c.crlf;
}

// ---- Directory scan -------------------------------------------------------------

TEST(OrdersScan, MatchingFilesAndFoldersInFileSystemOrder)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    // These names test the mask against letter case, a leading dot, another first letter, another
    // extension and a trailing extension. Of them, only the first three match.
    for (const char *f : {"t0000001.txt", "T0000002.TXT", "tx.txt", ".t0000003.txt", "a0000001.txt", "t0000004.doc",
                          "t0000005.txt.bak"})
        QFile(d.filePath(f)).open(QIODevice::WriteOnly);
    // A folder whose name matches the mask is entered, and only its matching files are reported.
    // "other" does not match, so t0000007.txt is never seen.
    d.mkpath("t_sub.txt");
    QFile(d.filePath("t_sub.txt/t0000006.txt")).open(QIODevice::WriteOnly);
    QFile(d.filePath("t_sub.txt/x.txt")).open(QIODevice::WriteOnly);
    d.mkpath("other");
    QFile(d.filePath("other/t0000007.txt")).open(QIODevice::WriteOnly);
    // The link also matches the mask. Scanning through it would list the top files a second time.
    QFile::link(d.path(), d.filePath("t_loop.txt")); // a folder link back to the top
    ::mkfifo(QFile::encodeName(d.filePath("t_pipe.txt")).constData(), 0644); // never opened

    QStringList names;
    int entries = 0;
    // The callback runs once per entry looked at, so it runs at least once per reported name.
    ScanDirectory(dir.path(), "t*.txt", names, [&] { ++entries; });
    // Letter case of the mask is ignored as the Windows file system does; "." is no folder marker.
    const QSet<QString> expected{"t0000001.txt", "T0000002.TXT", "tx.txt", "t0000006.txt"};
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), expected) << names.join(",").toStdString();
    EXPECT_EQ(names.size(), expected.size()) << "the linked folder is not scanned twice";
    EXPECT_GE(entries, names.size());

    // The order is the file system's: the same as an unsorted listing.
    QStringList top = QDir(dir.path(), "t*.txt", QDir::Unsorted, QDir::Files).entryList();
    // Removing the pipe makes the comparison hold whether or not QDir lists it as a file.
    top.removeAll("t_pipe.txt");
    // The sub-folder's file is dropped so that only the top-level order is compared with the
    // unsorted listing.
    QStringList topOnly = names;
    topOnly.removeAll("t0000006.txt");
    EXPECT_EQ(topOnly, top);

    QStringList none;
    // A missing folder adds nothing and raises no failure.
    ScanDirectory(dir.filePath("missing"), "t*.txt", none);
    EXPECT_TRUE(none.isEmpty());
    QStringList all;
    ScanDirectory(dir.filePath("other"), "", all);
    EXPECT_EQ(all, QStringList{"t0000007.txt"}) << "an empty mask is every name";
}

} // namespace
