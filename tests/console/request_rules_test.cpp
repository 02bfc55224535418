// Decisions of the request commands: the twelve-hour rule, the stamp file, the two
// requests to the central database and the document list of getdoc.lst.
#include "CodePage.h"
#include "DbfFixture.h"
#include "DocumentRequest.h"
#include "ReportRequest.h"
#include "Regional.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rq = xr::requests;
namespace docs = xr::documents;

namespace {

// Builds the expected file bytes in code page 1251. The tests pass only text that this code page
// can encode.
QByteArray cp1251(const QString &s) { return xr::platform::encode(s, xr::platform::CodePage::Win1251).value(); }

TEST(TwelveHourRule, ComparesStoredAndNowInEitherDirection)
{
    // Distance counts in either direction. Less than 43200 s (12 h) asks for confirmation, while
    // 43200 s or more sends. Any stamp that does not parse in the regional format, including an
    // impossible date, is Unreadable, and so is an unreadable current stamp.
    const QDateTime now(QDate(2009, 3, 5), QTime(14, 7, 33));
    const QString nowStamp = xr::platform::dateTimeToStr(now);
    // Stamps are built as offsets from now so each boundary is exact to the second; for example
    // -(12*3600-1) is 11:59:59 earlier.
    auto stamp = [&](qint64 secs) { return xr::platform::dateTimeToStr(now.addSecs(secs)); };
    const struct {
        const char *name;
        QString stored;
        rq::RequestStep step;
    } cases[] = {
        {"just now", nowStamp, rq::RequestStep::Confirm},
        {"11:59:59 ago", stamp(-(12 * 3600 - 1)), rq::RequestStep::Confirm},
        {"exactly 12:00:00 ago", stamp(-12 * 3600), rq::RequestStep::Send},
        {"three days ago", stamp(-3 * 86400), rq::RequestStep::Send},
        {"11:59:59 in the future", stamp(12 * 3600 - 1), rq::RequestStep::Confirm},
        {"12 hours in the future", stamp(12 * 3600), rq::RequestStep::Send},
        {"the same evening, 8 hours later", "05.03.2009 22:00:00", rq::RequestStep::Confirm},
        {"garbage", "вчера вечером", rq::RequestStep::Unreadable},
        {"empty", "", rq::RequestStep::Unreadable},
        {"a date that does not exist", "31.02.2009 10:00:00", rq::RequestStep::Unreadable},
        {"another regional format", "2009-03-05 02:07:33", rq::RequestStep::Unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rq::TwelveHourRule(c.stored, nowStamp), c.step);
    }
    EXPECT_EQ(rq::TwelveHourRule(nowStamp, "garbage"), rq::RequestStep::Unreadable);
}

TEST(TwelveHourRule, ReadsTheStampsWithTheRegionalSettings)
{
    // With the short date set to yyyy-MM-dd, stamps are read only in that form. 02:07:33 to
    // 14:07:33 is exactly 12 h, so it sends, while a dd.MM.yyyy stamp is no longer readable.
    dbftest::EnvGuard date("XR_SHORT_DATE", "yyyy-MM-dd");
    EXPECT_EQ(rq::TwelveHourRule("2009-03-05 02:07:33", "2009-03-05 14:07:33"), rq::RequestStep::Send);
    EXPECT_EQ(rq::TwelveHourRule("05.03.2009 02:07:33", "2009-03-05 14:07:33"), rq::RequestStep::Unreadable);
}

TEST(StampFile, OneLineEndedByCrLfAndReadBackWithoutIt)
{
    // FirstLine returns the text before the first line end. It accepts LF alone or no line end at
    // all, and it decodes from code page 1251.
    EXPECT_EQ(rq::StampFileContent("05.03.2009 14:07:33"), QByteArray("05.03.2009 14:07:33\r\n"));
    const struct {
        QByteArray bytes;
        QString line;
    } cases[] = {
        {"05.03.2009 14:07:33\r\n", "05.03.2009 14:07:33"},
        {"05.03.2009 14:07:33\r\nsecond\r\n", "05.03.2009 14:07:33"},
        {"05.03.2009 14:07:33", "05.03.2009 14:07:33"},
        {"05.03.2009 14:07:33\n", "05.03.2009 14:07:33"},
        {"", ""},
        {"\xe2\xf7\xe5\xf0\xe0\r\n", "вчера"}, // code page 1251
    };
    for (const auto &c : cases)
        EXPECT_EQ(rq::FirstLine(c.bytes), c.line) << c.bytes.toStdString();
}

TEST(CentralRequests, FilesAndMessages)
{
    // Each request pairs its flag file with the message shown after sending and the message naming
    // where the results go.
    EXPECT_EQ(rq::StockBalancesRequest().file, "getinvent.f");
    EXPECT_EQ(rq::StockBalancesRequest().sent, "Запрос отправлен! Подключитесь к интернету для получения остатков.");
    EXPECT_EQ(rq::StockBalancesRequest().whereTo, "Архив с остатками будет помещен в C:\\Инвентаризация_Бурмалька\\");
    EXPECT_EQ(rq::DocumentsRequest().file, "getdoc.f");
    EXPECT_EQ(rq::DocumentsRequest().sent, "Запрос отправлен! Подключитесь к интернету для получения документов.");
    EXPECT_EQ(rq::DocumentsRequest().whereTo, "Документы будут помещены в C:\\Инвентаризация_Бурмалька\\");
}

// ---- Document list ------------------------------------------------------------------

const QDate kDate(2009, 3, 5);

TEST(DocumentList, ChecksOfANewDocument)
{
    // CheckDocument returns an empty message when the document may be added, otherwise the first
    // failing check, and a missing number is reported before a missing type. A ';', a line break
    // or a character outside code page 1251 would break the ';'-separated 1251 file line. Only an
    // equal number, type and date together count as a duplicate.
    const docs::Document listed{"17", docs::MovementType, kDate};
    const struct {
        const char *name;
        docs::Document d;
        bool typeChosen;
        QString message;
    } cases[] = {
        {"complete", {"18", docs::MovementType, kDate}, true, ""},
        {"no number", {"", docs::MovementType, kDate}, true, docs::NumberMissing},
        {"no number and no type: the number first", {"", "", kDate}, false, docs::NumberMissing},
        {"no type", {"18", "", kDate}, false, docs::TypeMissing},
        {"separator in the number", {"18;2", docs::MovementType, kDate}, true, docs::NumberInvalid},
        {"line break in the number", {"18\n2", docs::MovementType, kDate}, true, docs::NumberInvalid},
        {"outside code page 1251", {"18✓", docs::MovementType, kDate}, true, docs::NumberInvalid},
        {"Cyrillic number", {"ПТ-0018", docs::SurplusType, kDate}, true, ""},
        {"already listed", listed, true, docs::AlreadyListed},
        {"same number, other type", {"17", docs::SurplusType, kDate}, true, ""},
        {"same number, other date", {"17", docs::MovementType, kDate.addDays(1)}, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docs::CheckDocument(c.d, c.typeChosen, {listed}), c.message);
    }
}

TEST(DocumentList, ListAndFileLines)
{
    // ListLine joins the fields with spaces and formats the date by the regional short date.
    // FileLine joins with ';' and keeps dd.MM.yyyy under another regional format, so the file
    // reads the same whatever the settings.
    const docs::Document d{"ПТ-0018", docs::SurplusType, kDate};
    EXPECT_EQ(docs::ListLine(d), "ПТ-0018 ВводИзлишковТоваров 05.03.2009");
    EXPECT_EQ(docs::FileLine(d), "ПТ-0018;ВводИзлишковТоваров;05.03.2009");
    {
        dbftest::EnvGuard date("XR_SHORT_DATE", "d/M/yy");
        EXPECT_EQ(docs::ListLine(d), "ПТ-0018 ВводИзлишковТоваров 5/3/09"); // the list follows the regional format
        EXPECT_EQ(docs::FileLine(d), "ПТ-0018;ВводИзлишковТоваров;05.03.2009"); // the file does not
    }
}

TEST(DocumentList, FileKeepsAnEarlierListAndWritesNoDocumentTwice)
{
    // ListFile keeps the earlier content first and completes its last line with CR LF when that
    // line has no end or ends in LF alone. It skips any document whose exact line is already
    // present.
    const docs::Document a{"17", docs::MovementType, kDate}, b{"ПТ-18", docs::SurplusType, kDate};
    const QByteArray lineA = "17;" + cp1251(docs::MovementType) + ";05.03.2009\r\n";
    const QByteArray lineB = cp1251("ПТ-18;") + cp1251(docs::SurplusType) + ";05.03.2009\r\n";
    const QByteArray other = "9;" + cp1251(docs::SurplusType) + ";01.01.2009\r\n";
    const struct {
        const char *name;
        QByteArray earlier;
        QList<docs::Document> documents;
        QByteArray file;
    } cases[] = {
        {"new list", "", {a, b}, lineA + lineB},
        {"earlier list first", other, {a, b}, other + lineA + lineB},
        {"earlier list without its last line end", other.chopped(2), {a}, other + lineA},
        {"earlier list with LF only", other.chopped(2) + "\n", {a}, other + lineA},
        {"a document already waiting", lineA, {a, b}, lineA + lineB},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docs::ListFile(c.earlier, c.documents), c.file);
    }
}

TEST(DocumentList, WrittenCompleteUnderItsNameAndExtendedUntilTaken)
{
    // Across calls, WriteDocumentList adds to getdoc.lst and leaves no temporary file behind.
    QTemporaryDir store;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(store.path()));
    const docs::Document a{"17", docs::MovementType, kDate}, b{"18", docs::SurplusType, kDate};
    QString error;
    ASSERT_TRUE(docs::WriteDocumentList({a}, error)) << error.toStdString();
    ASSERT_TRUE(docs::WriteDocumentList({b}, error)) << error.toStdString();
    EXPECT_EQ(dbftest::readAll("getdoc.lst"), docs::ListFile({}, {a, b}));
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{"getdoc.lst"}) << "no temporary file is left";

    // A write killed half-way left its temporaries; the next write takes them away and
    // leaves everything else alone.
    for (const char *name : {"getdoc.lst.a1B2c3", "getdoc.lst.Zz9Zz9", "getdoc.lst.tmp", "getdoc.lst.abcdefg", "getdoc.lstXa1B2c3"})
        ASSERT_TRUE(dbftest::writeAll(name, "left"));
    // Only names of the form getdoc.lst. plus exactly six letters or digits count as leftovers; a
    // 3- or 7-character suffix, or no dot, is kept. The list itself stays the same, because a is
    // already in it.
    ASSERT_TRUE(docs::WriteDocumentList({a}, error)) << error.toStdString();
    EXPECT_EQ(dbftest::readAll("getdoc.lst"), docs::ListFile({}, {a, b}));
    EXPECT_EQ(QDir().entryList(QDir::Files),
              (QStringList{"getdoc.lst", "getdoc.lst.abcdefg", "getdoc.lst.tmp", "getdoc.lstXa1B2c3"}));
    for (const char *name : {"getdoc.lst.abcdefg", "getdoc.lst.tmp", "getdoc.lstXa1B2c3"})
        QFile::remove(name);

    QFile::remove("getdoc.lst");
    QDir().mkdir("getdoc.lst"); // the name is taken: nothing can be written there
    // On failure the call returns false with a non-empty error, and no file is left in the folder.
    EXPECT_FALSE(docs::WriteDocumentList({a}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{});
    QDir::setCurrent(old);
}

} // namespace
