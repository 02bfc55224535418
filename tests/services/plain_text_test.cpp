// Text from outside made safe for one journal line or one notification body.
#include "PlainText.h"

#include <gtest/gtest.h>

using xr::services::EscapedBody;
using xr::services::OneLine;

// Each case pairs an input with what OneLine returns. Every line break, tab, control character,
// line or paragraph separator and direction override becomes one blank, so "\r\n" becomes two
// blanks. A surrogate pair is kept and a lone surrogate becomes the replacement character.
TEST(PlainText, OneLineReplacesWhatBreaksOrTurnsALine)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Отчет"), QStringLiteral("Отчет")},
        {QStringLiteral("a\nb\r\nc"), QStringLiteral("a b  c")},
        {QStringLiteral("tab\there"), QStringLiteral("tab here")},
        {QStringLiteral("esc\x1b[31mred"), QStringLiteral("esc [31mred")},
        {QString::fromUtf16(u"del\u007Fc1\u0085end"), QStringLiteral("del c1 end")},
        {QString::fromUtf16(u"line\u2028para\u2029"), QStringLiteral("line para ")},
        {QString::fromUtf16(u"file\u202Etxt.exe"), QStringLiteral("file txt.exe")}, // a direction override
        {QString::fromUtf16(u"emoji \U0001F600 stays"), QString::fromUtf16(u"emoji \U0001F600 stays")},
        {QString(QChar(0xD800)) + QStringLiteral("x"), QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("x")},
        {QStringLiteral("c:\\T_pos\\pos01"), QStringLiteral("c:\\T_pos\\pos01")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OneLine(c.in), c.out) << c.in.toStdString();
}

TEST(PlainText, BodyEscapesMarkupAndKeepsTheLimit)
{
    const QString a200(200, QLatin1Char('a'));
    const struct {
        QString in;
        int limit;
        QString out;
    } cases[] = {
        {QStringLiteral("<b>Скидки</b> & цены"), 200, QStringLiteral("&lt;b&gt;Скидки&lt;/b&gt; &amp; цены")},
        {QStringLiteral("two\nlines"), 200, QStringLiteral("two lines")},
        {a200, 200, a200},                                                  // exactly the limit
        {a200 + QLatin1Char('b'), 200, QString(199, QLatin1Char('a')) + QStringLiteral("…")},
        {QStringLiteral("abc&def"), 6, QStringLiteral("abc…")},             // no half entity
        {QStringLiteral("abcd&e"), 10, QStringLiteral("abcd&amp;e")},
        {QString::fromUtf16(u"ab\U0001F600cd"), 4, QStringLiteral("ab…")},              // no half pair
    };
    // EscapedBody escapes markup first, then cuts the escaped text so that it fits the limit with
    // the ellipsis counted. With "abc&def" and a limit of 6, the whole "&amp;" cannot follow "abc"
    // within the limit, so it is dropped and the result is "abc…". A cut never splits an entity or
    // a surrogate pair.
    for (const auto &c : cases) {
        const QString out = EscapedBody(c.in, c.limit);
        EXPECT_EQ(out, c.out) << c.in.toStdString();
        // The limit is counted in UTF-16 code units, the units QString::size() counts.
        EXPECT_LE(out.size(), c.limit);
    }
}
