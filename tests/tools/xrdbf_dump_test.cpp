// `xrdbf dump` keeps one record to a line whatever the values hold.
#include "DbfFixture.h"

#include "ExternalTools.h"

#include "CodePage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dbftest;

// Runs xrdbf dump on tables built byte by byte with rawTable and compares its text. Each record
// becomes one line of tab-separated fields with trailing padding dropped. Control characters and
// backslashes are escaped, and text is decoded by the code page the table's language byte names.
// The first point of a number is replaced by the separator given as Xrdbf's third argument.
TEST(XrdbfDump, ControlCharactersAndBackslashesAreEscaped)
{
    struct Case {
        QByteArray stored; // field 1, as the file holds it (code page 1251)
        QString shown;
    };
    const Case cases[] = {
        {"tab\there", QStringLiteral("tab\\there")},
        {"two\nlines\r", QStringLiteral("two\\nlines\\r")},
        {"eof\x1A" "mark", QStringLiteral("eof\\x1amark")},
        {QByteArray("nul\0x", 5), QStringLiteral("nul\\x00x")},
        {"c:\\t\\dir", QStringLiteral("c:\\\\t\\\\dir")},
        {"\xCC\xEE\xEB\xEE\xEA\xEE", QStringLiteral("Молоко")},
    };
    std::vector<QByteArray> records;
    QString expected;
    for (const Case &c : cases) {
        // A record is one leading byte, NAME padded with spaces to 12, and QTY as "    7"; the
        // expected line drops that padding and the spaces before 7.
        records.push_back(QByteArray(" ") + c.stored.leftJustified(12, ' ') + QByteArray("    7"));
        expected += c.shown + QStringLiteral("\t7\n");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    ASSERT_TRUE(writeAll(path, rawTable({{"NAME", 'C', 12}, {"QTY", 'N', 5}}, records)));

    const ToolResult r = Xrdbf({QStringLiteral("dump"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, expected);
    // The newline count equals the case count, so the line breaks inside values were all escaped.
    EXPECT_EQ(r.out.count(u'\n'), qsizetype(std::size(cases)));
}

// The dump writes every byte of both code pages as the character the table component
// reads there (escaped where it is a control character), and numbers with the regional
// separator in place of their first point.
TEST(XrdbfDump, EveryByteOfBothCodePagesAsTheComponentReadsIt)
{
    QByteArray all;
    // Bytes 1 to 255 without the space make 254 bytes, exactly the TEXT width, so the field holds
    // no padding.
    for (int b = 1; b < 256; ++b)
        if (b != ' ')
            all += char(b);
    // Mirrors the dump's escaping: tab, newline, CR and backslash get letter escapes, and other
    // characters below 0x20 or in 0x7F to 0x9F become two lowercase hex digits, so 0x1A shows as
    // \x1a.
    const auto escaped = [](const QString &text) {
        QString out;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\t')
                out += QStringLiteral("\\t");
            else if (u == u'\n')
                out += QStringLiteral("\\n");
            else if (u == u'\r')
                out += QStringLiteral("\\r");
            else if (u == u'\\')
                out += QStringLiteral("\\\\");
            else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
                out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
        return out;
    };
    struct Case {
        const char *name;
        uint8_t language; // 0x26: code page 866
        xr::platform::CodePage cp;
    };
    for (const Case &c : {Case{"1251", 0x00, xr::platform::CodePage::Win1251},
                          Case{"866", 0x26, xr::platform::CodePage::Dos866}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.dbf"));
        ASSERT_TRUE(writeAll(path, rawTable({{"TEXT", 'C', 254}, {"PRICE", 'N', 10}, {"RATE", 'F', 10}},
                                            {" " + all + QByteArray("12.5").rightJustified(10) +
                                             QByteArray("1.2.3").rightJustified(10)},
                                            c.language)));

        const ToolResult r = Xrdbf({QStringLiteral("dump"), path}, QString(), ";");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // PRICE "12.5" shows as "12;5", and RATE "1.2.3" only loses its first point, giving
        // "1;2.3".
        EXPECT_EQ(r.out, escaped(xr::platform::decode(all, c.cp)) + QStringLiteral("\t12;5\t1;2.3\n"));
    }
}
