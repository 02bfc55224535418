// RTF codec: what office editors write is read with its text and formatting, damaged
// input gives what could be read, and what is written reads back the same, in this
// reader and in LibreOffice.
#include "RtfCodec.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The document's text: paragraphs joined by "\n", line breaks inside one shown as "|".
QString textOf(const QTextDocument &doc)
{
    // A QTextDocument always has at least one block, so an empty document yields "" and a trailing
    // empty block adds a final "\n".
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text().replace(QChar::LineSeparator, u'|');
    return blocks.join(u'\n');
}

// One run of equal formatting, as a reader of the document would name it.
struct TextRun {
    QString text;
    QString family;
    double points = 0;
    bool bold = false, italic = false, underline = false;
    QString colour; // "" for automatic
    // Defaulted equality compares every field, so a difference in any attribute fails the
    // comparison.
    bool operator==(const TextRun &) const = default;
};

// Lets gtest print a run in failure messages; the flags are listed only when set.
std::ostream &operator<<(std::ostream &os, const TextRun &r)
{
    return os << '"' << r.text.toStdString() << "\" " << r.family.toStdString() << ' ' << r.points
              << (r.bold ? " b" : "") << (r.italic ? " i" : "") << (r.underline ? " u" : "") << ' '
              << r.colour.toStdString();
}

// One TextRun per fragment; Qt merges adjacent text of identical character format within a block
// into one fragment, so the list shows where the formatting changes.
QVector<TextRun> runsOf(const QTextDocument &doc)
{
    QVector<TextRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Only the first family counts; value(0) gives an empty string when none is set.
            const QStringList families = f.fontFamilies().toStringList();
            // Weights from DemiBold up count as bold; a colour is taken only when a foreground
            // brush was set explicitly, written as #rrggbb.
            runs.append({it.fragment().text(), families.value(0), f.fontPointSize(), f.fontWeight() >= QFont::DemiBold,
                         f.fontItalic(), f.fontUnderline(),
                         f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString()});
        }
    }
    return runs;
}

// Runs whose text contains `part`.
TextRun runWith(const QTextDocument &doc, const QString &part)
{
    // The first run containing part wins; when none does, a failure is recorded and a default
    // TextRun returned, so the caller's comparison fails as well.
    for (const TextRun &r : runsOf(doc))
        if (r.text.contains(part))
            return r;
    ADD_FAILURE() << "no run with " << part.toStdString();
    return {};
}

QString read(const QByteArray &rtf)
{
    QTextDocument doc;
    // The read result is ignored here; only the text built counts.
    xr::rtf::ReadRtf(rtf, doc);
    return textOf(doc);
}

TEST(RtfRead, TextOfWhatEditorsAndBrokenWritersProduce)
{
    // 1000 nested groups go past the reader's nesting bound, so the x inside is lost while a and b
    // remain; the 100 of nested stay within it and x is kept.
    const QByteArray deep = "{\\rtf1 a" + QByteArray(1000, '{') + "x" + QByteArray(1000, '}') + "b}";
    const QByteArray nested = "{\\rtf1 a" + QByteArray(100, '{') + "x" + QByteArray(100, '}') + "b}";
    const struct {
        const char *name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"code page 1251 escapes, as an office editor on a Russian system writes them",
         "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
         "\\viewkind4\\uc1\\pard\\f0\\fs20 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'b8\\'a8!\\par\r\n}\r\n",
         "Привет, ёЁ!"},
        {"no code page named: 1251", "{\\rtf1\\ansi \\'e0\\'e1}", "аб"},
        {"the font charset decides the code page",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f0\\'e9\\f1\\'e9}", "éй"},
        {"\\u with its fallback", "{\\rtf1\\uc1\\u1055?\\u1088\\'3f\\u-10179?\\u-8704?}",
         QStringLiteral("Пр") + QString::fromUcs4(U"\U0001F600")},
        {"\\uc2 drops two fallback characters", "{\\rtf1\\uc2\\u1055\\'3f\\'3fx}", "Пx"},
        {"\\uc0 drops none", "{\\rtf1\\uc0\\u1055 a}", "Пa"},
        {"a group end ends the fallback", "{\\rtf1{\\uc3\\u1055?}b}", "Пb"},
        {"\\u out of range is dropped with its fallback", "{\\rtf1 a\\u99999?b}", "ab"},
        {"escaped braces and backslash", "{\\rtf1 \\{x\\}\\\\y}", "{x}\\y"},
        {"paragraphs, line breaks; the final \\par adds no paragraph", "{\\rtf1 a\\par b\\line c\\par}", "a\nb|c"},
        {"empty paragraphs are kept", "{\\rtf1 a\\par\\par b\\par\r\n}", "a\n\nb"},
        {"special characters", "{\\rtf1 a\\tab b\\~c\\emdash\\ldblquote d\\rdblquote}",
         QStringLiteral("a\tb\u00A0c\u2014\u201Cd\u201D")},
        {"ignorable destinations are skipped", "{\\rtf1 a{\\*\\foo secret{\\bar more}}b}", "ab"},
        {"document information is skipped", "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}x}", "x"},
        {"binary data is skipped whole", "{\\rtf1 a{\\pict\\bin4 {}{}b}c}", "ac"},
        {"a field shows its result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
        {"hidden text is not shown", "{\\rtf1 a{\\v hidden}b}", "ab"},
        {"an unterminated document keeps its text", "{\\rtf1 \\b abc\\'e0", "abcа"},
        {"a broken escape is dropped", "{\\rtf1 ab\\'4", "ab"},
        {"text after the document's end is ignored", "{\\rtf1 abc}}}def", "abc"},
        {"groups nested past the bound are skipped", deep, "ab"},
        {"groups nested within the bound are read", nested, "axb"},
        {"an overlong number", "{\\rtf1\\fs99999999999999999999999999 a\\f-99999999999999 b}", "ab"},
        {"an overlong control word", "{\\rtf1 \\" + QByteArray(100, 'x') + " a}", "a"},
    };
    // SCOPED_TRACE puts the case name into every failure raised inside the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.rtf), c.text);
    }
}

TEST(RtfRead, InputThatIsNotRtfGivesAnEmptyDocument)
{
    // Empty input, plain text, and two near-misses on the {\rtf header.
    for (const QByteArray &in : {QByteArray(), QByteArray("hello"), QByteArray("{\\rtx1 a}"), QByteArray("{rtf1}")}) {
        QTextDocument doc;
        // Prior content, so that a failed read is seen to clear the document rather than keep it.
        doc.setPlainText("old");
        EXPECT_FALSE(xr::rtf::ReadRtf(in, doc)) << in.constData();
        EXPECT_TRUE(doc.isEmpty());
    }
}

TEST(RtfRead, LimitsCutAndSplitWhatIsBuilt)
{
    using xr::rtf::ReadLimits;
    // Each helper returns default ReadLimits with a single bound set.
    auto chars = [](qsizetype n) { ReadLimits l; l.maxChars = n; return l; };
    auto paragraphs = [](int n) { ReadLimits l; l.maxParagraphs = n; return l; };
    auto paragraphChars = [](int n) { ReadLimits l; l.maxParagraphChars = n; return l; };
    auto runs = [](int n) { ReadLimits l; l.maxFormatRuns = n; return l; };
    // A hundred empty paragraphs come before the x.
    QByteArray manyPars = "{\\rtf1 ";
    for (int i = 0; i < 100; ++i)
        manyPars += "\\par";
    // Worked cases: chars(5) on abc and defgh keeps abc plus de, so the paragraph break does not
    // count toward maxChars, and chars(6) fits abc and def exactly without a cut; chars(2) on a, a
    // surrogate pair and b keeps only a, because a's one unit plus the pair's two would make
    // three; paragraphs(10) on manyPars keeps ten empty paragraphs, nine newlines, and drops the
    // x.
    const struct {
        const char *name;
        bool plain;
        QByteArray in;
        ReadLimits limits;
        QString text;
        bool cut;
    } cases[] = {
        {"no limits", false, "{\\rtf1 abc def\\par ghi}", {}, "abc def\nghi", false},
        {"text cut at the bound", false, "{\\rtf1 abc\\par defgh}", chars(5), "abc\nde", true},
        {"text that just fits", false, "{\\rtf1 abc\\par def}", chars(6), "abc\ndef", false},
        {"a surrogate pair is not cut in two", false, "{\\rtf1 a\\u-10179?\\u-8704?b}", chars(2), "a", true},
        {"paragraphs cut at the bound", false, "{\\rtf1 a\\par b\\par c\\par}", paragraphs(2), "a\nb", true},
        {"paragraphs that just fit", false, "{\\rtf1 a\\par b\\par}", paragraphs(2), "a\nb", false},
        {"empty paragraphs count", false, manyPars + "x}", paragraphs(10), QString(9, u'\n'), true},
        {"a long paragraph goes on after a blank", false, "{\\rtf1 abcd efgh ijkl}", paragraphChars(8),
         "abcd \nefgh \nijkl", false},
        {"without a blank at the bound", false, "{\\rtf1 abcdefghij}", paragraphChars(4), "abcd\nefgh\nij", false},
        {"across runs of formatting", false, "{\\rtf1 ab{\\b cdef}gh}", paragraphChars(4), "abcd\nefgh", false},
        {"split paragraphs count as paragraphs", false, "{\\rtf1 abcdefghij}", [] {
             ReadLimits l;
             // Split pieces count toward maxParagraphs, so abcd and efgh fill both and ij is cut.
             l.maxParagraphChars = 4;
             l.maxParagraphs = 2;
             return l;
         }(), "abcd\nefgh", true},
        {"formatting within the runs", false, "{\\rtf1 a{\\b b}c}", runs(2), "abc", false},
        {"formatting beyond the runs is dropped, the text stays", false, "{\\rtf1 a{\\b b}{\\i c}d}", runs(2), "abcd",
         true},
        {"plain text: line feeds end paragraphs, control characters go", true, "ab\r\ncd\x01\te\n\xcf\xf0\xe8", {},
         QStringLiteral("ab\ncd\te\nПри"), false},
        {"plain text cut", true, "abc\ndef", chars(4), "abc\nd", true},
        {"plain text split", true, "abcdefghij", paragraphChars(4), "abcd\nefgh\nij", false},
        {"zeros as plain text show nothing", true, QByteArray(1000, '\0'), chars(10), "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        doc.setPlainText("old");
        // Set in both branches below.
        bool cut;
        if (c.plain) {
            // Plain text is decoded as code page 1251 and only the cut flag comes back; in the
            // last case 1000 zero bytes against chars(10) give no text and no cut, so dropped
            // characters do not count toward the bound.
            cut = xr::rtf::ReadPlainText(c.in, xr::platform::CodePage::Win1251, doc, c.limits);
        } else {
            const xr::rtf::ReadResult r = xr::rtf::ReadRtf(c.in, doc, c.limits);
            // Every RTF case begins with the RTF header, so r.rtf must be set even when a limit
            // cuts.
            EXPECT_TRUE(r.rtf);
            cut = r.cut;
        }
        EXPECT_EQ(textOf(doc), c.text);
        EXPECT_EQ(cut, c.cut);
    }
    // Past the runs, the text goes on in the last run's formatting.
    QTextDocument doc;
    xr::rtf::ReadRtf("{\\rtf1 a{\\b b}{\\i c}d}", doc, runs(2));
    // With two runs allowed, d joins c's italic run instead of starting a plain one, leaving three
    // fragments.
    EXPECT_EQ(runsOf(doc).size(), 3);
    EXPECT_EQ(runWith(doc, "d").text, "cd");
    EXPECT_TRUE(runWith(doc, "d").italic);
}

TEST(RtfRead, FontsSizesColoursStylesAndAlignment)
{
    // Sizes are in half-points, so \fs20 is 10 points and \fs28 is 14; colour table entry 0 is
    // empty, the automatic colour, so \cf1 is red, \cf2 navy and \cf0 automatic again; the panose
    // group inside the font entry is not part of the name.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}"
        "{\\f1\\froman\\fcharset204{\\*\\panose 02020603050405020304}Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
        "\\pard\\qc\\f0\\fs20\\b \\'e7\\'e0\\'e3\\b0\\par\r\n"
        "\\pard\\f1\\fs28 plain \\i italic\\i0  \\ul under\\ulnone  \\cf1 red\\cf0  {\\cf2\\b navy} after\\par\r\n"
        "\\pard\\qr\\plain tail\\par\r\n}";
    QTextDocument doc;
    ASSERT_TRUE(xr::rtf::ReadRtf(rtf, doc));
    EXPECT_EQ(textOf(doc), "заг\nplain italic under red navy after\ntail");
    EXPECT_EQ(runWith(doc, "заг"), (TextRun{"заг", "Arial", 10, true, false, false, ""}));
    EXPECT_EQ(runWith(doc, "plain"), (TextRun{"plain ", "Times New Roman", 14, false, false, false, ""}));
    EXPECT_EQ(runWith(doc, "italic"), (TextRun{"italic", "Times New Roman", 14, false, true, false, ""}));
    EXPECT_EQ(runWith(doc, "under"), (TextRun{"under", "Times New Roman", 14, false, false, true, ""}));
    EXPECT_EQ(runWith(doc, "red"), (TextRun{"red", "Times New Roman", 14, false, false, false, "#ff0000"}));
    EXPECT_EQ(runWith(doc, "navy"), (TextRun{"navy", "Times New Roman", 14, true, false, false, "#000080"}));
    EXPECT_EQ(runWith(doc, "after"), (TextRun{" after", "Times New Roman", 14, false, false, false, ""}));
    // With no \fs after \plain, the size falls back to 12 points along with deff0's Arial.
    EXPECT_EQ(runWith(doc, "tail"), (TextRun{"tail", "Arial", 12, false, false, false, ""})) << "\\plain: default font";
    const QTextBlock first = doc.begin();
    // Alignment is masked to its horizontal bits so vertical flags do not affect the comparison;
    // \pard without \qc leaves the second paragraph left-aligned.
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RtfRead, LetterWrittenByLibreOffice)
{
    // XR_SOURCE_DIR is a compile-time path prefix to the source tree.
    QFile f(XR_SOURCE_DIR "/tests/components/fixtures/office_letter.rtf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(xr::rtf::ReadRtf(f.readAll(), doc));
    // The line break inside the third paragraph shows as |.
    EXPECT_EQ(textOf(doc), "Приказ № 17\n"
                           "Обычный текст, курсив, подчёркнутый и красный.\n"
                           "Первая строка|вторая строка; Ёё, Її, € и Ω.");
    const TextRun heading = runWith(doc, "Приказ");
    EXPECT_TRUE(heading.bold);
    EXPECT_EQ(heading.points, 14);
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(runWith(doc, "курсив").italic);
    EXPECT_TRUE(runWith(doc, "подчёркнутый").underline);
    EXPECT_EQ(runWith(doc, "красный").colour, "#c00000");
    EXPECT_EQ(runWith(doc, "красный").family, "DejaVu Sans");
    EXPECT_FALSE(runWith(doc, "Обычный").bold);
    EXPECT_EQ(runWith(doc, "Обычный").points, 12);
}

// A document with every kind of content the writer handles.
void fillSample(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Arial")});
    base.setFontPointSize(10);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextCharFormat bold = base;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(16);
    // Braces and backslash must be escaped in RTF; the heading checks that they come back as text.
    c.insertText(QStringLiteral("Заголовок {1} \\ 100%"), bold);
    // A default block format, so the paragraphs that follow are no longer centred.
    c.insertBlock(QTextBlockFormat());
    QTextCharFormat italic = base;
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("Times New Roman")});
    c.insertText(QStringLiteral("курсив"), italic);
    c.insertText(QStringLiteral(" и "), base);
    QTextCharFormat red = base;
    red.setFontUnderline(true);
    red.setForeground(QColor(200, 0, 10));
    c.insertText(QStringLiteral("красный"), red);
    // A tab, a line break within the paragraph, and characters outside code page 1251, one of them
    // beyond the Basic Multilingual Plane.
    c.insertText(QStringLiteral("\tтаб") + QChar::LineSeparator + QStringLiteral("новая строка; Ω ⁂ ") +
                     QString::fromUcs4(U"\U0001F600") + QStringLiteral(" € №"),
                 base);
    // The blocks end as this paragraph, an empty one, the last text and a trailing empty block,
    // five in all, which blockCount compares after the round trip.
    c.insertBlock();
    c.insertBlock(); // an empty paragraph between two
    c.insertText(QStringLiteral("последний"), base);
    c.insertBlock(); // and one at the end
}

TEST(RtfWrite, RoundTripKeepsTextAndFormatting)
{
    QTextDocument doc;
    fillSample(doc);
    const QByteArray rtf = xr::rtf::WriteRtf(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251")) << rtf.constData();
    // Every byte must be below 0x80.
    for (const char ch : rtf)
        ASSERT_LT(uchar(ch), 0x80) << "RTF is 7-bit text";
    EXPECT_TRUE(rtf.contains("\\'c7\\'e0\\'e3")) << "Cyrillic as 1251 escapes";
    // 937 is U+03A9, the Ω of the sample.
    EXPECT_TRUE(rtf.contains("\\u937?")) << "outside 1251 as \\u with a fallback";

    QTextDocument back;
    ASSERT_TRUE(xr::rtf::ReadRtf(rtf, back));
    EXPECT_EQ(textOf(back), textOf(doc));
    // Fragment by fragment: text, first family, size, bold, italic, underline and explicit colour
    // must all match.
    EXPECT_EQ(runsOf(back), runsOf(doc));
    EXPECT_EQ(back.blockCount(), doc.blockCount());
    EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Written again, the document gives the same RTF.
    EXPECT_EQ(xr::rtf::WriteRtf(back), rtf);
}

TEST(RtfWrite, EveryCharacterSurvivesTheRoundTrip)
{
    // Printable ASCII and the RTF specials, DEL, the C1 range, Latin-1 and beyond,
    // all of 1251, characters outside it, and a pair of surrogates.
    QString text;
    // U+0020 to U+05FF, 1504 characters.
    for (char16_t u = 0x20; u < 0x600; ++u)
        text += QChar(u);
    text += QString::fromUcs4(U"\u2116\u20AC\u2028x\uFFFD\U0001F600");
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    QTextDocument back;
    ASSERT_TRUE(xr::rtf::ReadRtf(xr::rtf::WriteRtf(doc), back));
    // toRawText keeps line separators and block boundaries as they are, so they are compared too.
    EXPECT_EQ(back.toRawText(), doc.toRawText());
}

TEST(RtfWrite, EmptyDocumentAndUnsetSizes)
{
    QTextDocument empty;
    QTextDocument back;
    ASSERT_TRUE(xr::rtf::ReadRtf(xr::rtf::WriteRtf(empty), back));
    EXPECT_TRUE(back.isEmpty());

    QTextDocument plain; // no explicit font: the document's default font and size
    QFont df(QStringLiteral("Arial"));
    // 16 pixels count as 12 points here (16 × 72 / 96), written as \fs24 because RTF sizes are in
    // half-points.
    df.setPixelSize(16);
    plain.setDefaultFont(df);
    plain.setPlainText(QStringLiteral("текст"));
    const QByteArray rtf = xr::rtf::WriteRtf(plain);
    EXPECT_TRUE(rtf.contains("\\fs24 ")) << "16 pixels are 12 points: " << rtf.constData();
    ASSERT_TRUE(xr::rtf::ReadRtf(rtf, back));
    EXPECT_EQ(runsOf(back), (QVector<TextRun>{{"текст", "Arial", 12, false, false, false, ""}}));
}

// LibreOffice opens what the writer writes with the same text and formatting: the
// document is converted to RTF by LibreOffice itself and read back here. Skipped where
// LibreOffice is not installed (tests/components/fixtures/make_office_fixtures.sh installs it).
TEST(RtfWrite, LibreOfficeReadsTheSameDocument)
{
    // findExecutable searches PATH; an empty result means the test is skipped.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir().mkpath(tmp.filePath("in"));
    QDir().mkpath(tmp.filePath("out"));
    QTextDocument doc;
    fillSample(doc);
    {
        QFile f(tmp.filePath("in/text.rtf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xr::rtf::WriteRtf(doc));
    }
    // RTF to RTF: LibreOffice reads ours and writes its own, which this reader then reads.
    QProcess p;
    // A user profile inside the temporary directory keeps the conversion apart from any existing
    // one; --convert-to rtf writes out/text.rtf, named after the input.
    p.start(soffice, {"-env:UserInstallation=file://" + tmp.filePath("profile"), "--headless", "--convert-to",
                      "rtf", "--outdir", tmp.filePath("out"), tmp.filePath("in/text.rtf")});
    // Up to three minutes for the conversion.
    ASSERT_TRUE(p.waitForFinished(180000));
    QFile f(tmp.filePath("out/text.rtf"));
    // If no output appears, the converter's standard error goes into the failure message.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << p.readAllStandardError().constData();
    const QByteArray theirs = f.readAll();
    EXPECT_TRUE(theirs.contains("LibreOffice")) << "written by LibreOffice, not copied";
    QTextDocument back;
    ASSERT_TRUE(xr::rtf::ReadRtf(theirs, back));
    EXPECT_EQ(textOf(back), textOf(doc));
    EXPECT_EQ(runWith(back, "Заголовок"), (TextRun{"Заголовок {1} \\ 100%", "Arial", 16, true, false, false, ""}));
    // Size 10 comes from base; the italic run keeps its own family.
    EXPECT_EQ(runWith(back, "курсив"), (TextRun{"курсив", "Times New Roman", 10, false, true, false, ""}));
    // QColor(200, 0, 10) is #c8000a: 200 is c8 and 10 is 0a in hex.
    EXPECT_EQ(runWith(back, "красный"), (TextRun{"красный", "Arial", 10, false, false, true, "#c8000a"}));
    EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

} // namespace
