/*
 * Tests Gvar.h helpers: lowering and filtering text, classifying strings as digits or numbers,
 * reading an executable's version resource, and formatting a date-time stamp from regional forms
 * passed through environment variables. The case tables fix the expected edge behaviour.
 */
#include "Gvar.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Gvar, LowerCaseRus)
{
    // Lowering keeps Cyrillic, Latin, digits and most punctuation but drops ';', '_', '?',
    // apostrophe, '|' and tab; in the Київ case ї and і vanish, giving кив.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("ЁЛКА Tree-2;"), QStringLiteral("ёлка tree-2")},
        {QStringLiteral("Молоко \"Весёлый\" 3,2% (1 л)"), QStringLiteral("молоко \"весёлый\" 3,2% (1 л)")},
        {QStringLiteral("a_b?c'd|e\tf"), QStringLiteral("abcdef")},
        {QStringLiteral("Київ №5 @ [x] {y} <z> `~ ^&$#!*=+/\\:"), QStringLiteral("кив №5 @ [x] {y} <z> `~ ^&$#!*=+/\\:")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LowerCaseRus(c.in), c.out) << c.in.toStdString();
}

TEST(Gvar, TextTests)
{
    // IsDigits needs nonempty all-digit text; IsNumber also takes commas, even ',,' alone, but
    // rejects a dot, sign or space; IsNotEmpty accepts any nonempty text.
    struct Case {
        const char *text;
        bool digits, number, notEmpty;
    } cases[] = {
        {"0042", true, true, true},   {"42a", false, false, true},  {" 42", false, false, true},
        {"", false, false, false},    {"1234,50", false, true, true}, {",,", false, true, true},
        {"1234.50", false, false, true}, {"-5", false, false, true},
    };
    for (const auto &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(IsDigits(t), c.digits) << c.text;
        EXPECT_EQ(IsNumber(t), c.number) << c.text;
        EXPECT_EQ(IsNotEmpty(t), c.notEmpty) << c.text;
    }
}

TEST(Gvar, FileVersion)
{
    // This test program carries the version resource like every executable of the product.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    EXPECT_EQ(GetFileVersion(self), QStringLiteral(XR_FILE_VERSION));

    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no version here");
    f.close();
    // A file without a version resource and a path that does not exist both yield an empty string
    // rather than an error.
    EXPECT_EQ(GetFileVersion(plain), QString());
    EXPECT_EQ(GetFileVersion(dir.filePath(QStringLiteral("missing.exe"))), QString());
}

TEST(Gvar, DateTimeStampUsesRegionalForms)
{
    qputenv("XR_SHORT_DATE", "dd.MM.yyyy");
    qputenv("XR_LONG_TIME", "H:mm:ss");
    const QString s = DateTimeStamp();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$")).match(s).hasMatch())
        << s.toStdString();
    // Unset so these forms do not carry into later tests in the same process.
    qunsetenv("XR_SHORT_DATE");
    qunsetenv("XR_LONG_TIME");
}
