// `xrdbf dump` keeps one record to a line whatever the values hold.
#include "DbfFixture.h"

#include "ExternalTools.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dbftest;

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
        records.push_back(QByteArray(" ") + c.stored.leftJustified(12, ' ') + QByteArray("    7"));
        expected += c.shown + QStringLiteral("\t7\n");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    ASSERT_TRUE(writeAll(path, rawTable({{"NAME", 'C', 12}, {"QTY", 'N', 5}}, records)));

    const ToolResult r = Xrdbf({QStringLiteral("dump"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.out.count(u'\n'), qsizetype(std::size(cases)));
}
