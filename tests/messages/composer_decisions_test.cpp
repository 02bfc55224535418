// Composer decisions: the checks, them.txt, package numbering, the queued record.
#include "Composer.h"
#include "DbfFixture.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace xr::composer;

// The cases fix the order of the checks. A missing recipient outranks everything, and a missing
// subject outranks a missing body. An empty string from CheckMessage means the message may go. A
// subject of a single blank counts as present.
TEST(ComposerDecisions, ChecksInOrderRecipientsSubjectBody)
{
    const struct {
        int recipients;
        const char *subject;
        bool bodyEmpty;
        const char *message;
    } cases[] = {
        {0, "", true, "Вы забыли выбрать адресата"},
        {0, "Тема", false, "Вы забыли выбрать адресата"},
        {1, "", true, "Вы забыли вписать Тему сообщения!"},
        {1, "", false, "Вы забыли вписать Тему сообщения!"}, // a body but no subject
        {1, "Тема", true, "Вы забыли вписать Текст сообщения!!"},
        {1, " ", false, ""}, // a blank is a subject
        {1, "Тема", false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckMessage(c.recipients, QString::fromUtf8(c.subject), c.bodyEmpty), QString::fromUtf8(c.message))
            << c.recipients << " " << c.subject << " " << c.bodyEmpty;
}

// SubjectFile gives the bytes of them.txt: the subject followed by CR LF, or nullopt when any
// character has no place in Windows-1251. Unwritable lists those characters, each once and in
// order of first appearance. In the last case a character that occurs twice, plus one emoji,
// yields just those two.
TEST(ComposerDecisions, SubjectFileIsWindows1251WithCrLf)
{
    EXPECT_EQ(SubjectFile("Тест"), QByteArray("\xD2\xE5\xF1\xF2\r\n"));
    EXPECT_EQ(SubjectFile("Ёлка № 5 «x» — €"), QByteArray("\xA8\xEB\xEA\xE0 \xB9 5 \xABx\xBB \x97 \x88\r\n"));
    EXPECT_EQ(SubjectFile("a\U0001F600"), std::nullopt);
    EXPECT_EQ(Unwritable("Тема"), QString());
    EXPECT_EQ(Unwritable("a\u4E2Db\u4E2D\U0001F600"), QString("\u4E2D\U0001F600")) << "each character once, in order";
}

// NextPackageName reads characters 6 to 10 of the last record's name as a number and adds one,
// wrapping from 99999 to 00000. It then skips names the predicate reports as still waiting. For
// example, last 00009 with 00010 and 00011 waiting gives 00012. Non-digits, a short name or a
// blank start again at 00001. The prefix and extension of the last name are never carried over.
TEST(ComposerDecisions, PackageNumbering)
{
    const QSet<QString> none;
    const struct {
        const char *name;
        std::optional<QString> last;
        QSet<QString> waiting; // packages still in the upload folder
        std::optional<QString> next;
    } cases[] = {
        {"empty table", std::nullopt, none, "messg00001.zip"},
        {"one more than the last record", "messg00009.zip", none, "messg00010.zip"},
        {"carries into a new digit", "messg00099.zip", none, "messg00100.zip"},
        {"after 99999 comes 00000", "messg99999.zip", none, "messg00000.zip"},
        {"after 00000 comes 00001", "messg00000.zip", none, "messg00001.zip"},
        {"only characters 6 to 10 count", "xxxxx41999.dat", none, "messg42000.zip"},
        {"not digits: start again at 00001", "messg0004a.zip", none, "messg00001.zip"},
        {"too short: start again at 00001", "messg42", none, "messg00001.zip"},
        {"blank field", "", none, "messg00001.zip"},
        {"a package still waiting is not overwritten", "messg00009.zip", {"messg00010.zip", "messg00011.zip"},
         "messg00012.zip"},
        {"nor after the wrap", "messg99999.zip", {"messg00000.zip"}, "messg00001.zip"},
        {"a waiting package of another number is no obstacle", "messg00009.zip", {"messg00009.zip"}, "messg00010.zip"},
    };
    for (const auto &c : cases) {
        const auto taken = [&](const QString &n) { return c.waiting.contains(n); };
        EXPECT_EQ(NextPackageName(c.last, taken), c.next) << c.name;
    }
    // When the predicate reports every candidate as taken, no name is found and the result is
    // nullopt.
    EXPECT_EQ(NextPackageName(QString("messg00005.zip"), [](const QString &) { return true; }), std::nullopt)
        << "every number taken";
}

// RecipientsText ends each recipient with a semicolon and gives an empty string for none.
// QueuedRecord lays out the six fields in table order: package name, time stamp, "0" for not yet
// sent, subject, recipients, and a final "0".
TEST(ComposerDecisions, QueuedRecordFieldsByPosition)
{
    EXPECT_EQ(RecipientsText({"Всем"}), "Всем;");
    EXPECT_EQ(RecipientsText({"Склад", "Офис"}), "Склад;Офис;");
    EXPECT_EQ(RecipientsText({}), "");
    EXPECT_EQ(QueuedRecord("messg00007.zip", "05.12.2006 21:15:03", "Тема", "Всем;"),
              (QStringList{"messg00007.zip", "05.12.2006 21:15:03", "0", "Тема", "Всем;", "0"}));
}

// FirstUnfitField returns the 1-based number of the first field whose value is longer than its
// width, or of the first field the table lacks; 0 means the record fits. Here the subject has four
// characters, so a width of 3 gives 4. Missing the sixth width gives 6. Extra widths are ignored.
TEST(ComposerDecisions, TheRecordMustFitTheTablesFields)
{
    const QStringList record = QueuedRecord("messg00007.zip", "05.12.2006 21:15:03", "Тема", "Всем;");
    const struct {
        const char *name;
        QList<int> widths;
        int unfit;
    } cases[] = {
        {"the exchange module's table", {20, 30, 1, 254, 254, 1}, 0},
        {"exactly as wide as the values", {14, 19, 1, 4, 5, 1}, 0},
        {"package name field too narrow", {13, 30, 1, 254, 254, 1}, 1},
        {"subject field too narrow", {20, 30, 1, 3, 254, 1}, 4},
        {"recipients field too narrow", {20, 30, 1, 254, 4, 1}, 5},
        {"a field missing", {20, 30, 1, 254, 254}, 6},
        {"more fields are no obstacle", {20, 30, 1, 254, 254, 1, 10}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstUnfitField(record, c.widths), c.unfit) << c.name;
}

// FirstUnstorableField checks the record against the table's code page. It returns the first field
// holding characters that page lacks, together with those characters, each once. The subject
// (field 4) is reported before the recipients (field 5), even when both fail. A field of 0 with no
// characters means everything can be stored.
TEST(ComposerDecisions, EveryCharacterMustHaveAPlaceInTheTablesCodePage)
{
    using xr::platform::CodePage;
    const struct {
        const char *name;
        const char *subject;
        const char *recipients;
        CodePage cp;
        int field;
        const char *characters;
    } cases[] = {
        {"Cyrillic in 866", "Ёлки № 5", "Всем;", CodePage::Dos866, 0, ""},
        {"quotes, dash and euro in 1251", "«Ёлки» — 5 €", "Всем;", CodePage::Win1251, 0, ""},
        {"quotes, dash and euro in 866", "«Ёлки» — 5 € «»", "Всем;", CodePage::Dos866, 4, "«»—€"},
        {"a recipient the table cannot hold", "Тема", "Склад «Юг»;", CodePage::Dos866, 5, "«»"},
        {"the subject is named first", "Тема —", "Склад «Юг»;", CodePage::Dos866, 4, "—"},
        {"outside both code pages", "a\U0001F600", "Всем;", CodePage::Win1251, 4, "\U0001F600"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Unstorable u = FirstUnstorableField(
            QueuedRecord("messg00007.zip", "05.12.2006 21:15:03", QString::fromUtf8(c.subject), QString::fromUtf8(c.recipients)),
            c.cp);
        EXPECT_EQ(u.field, c.field);
        EXPECT_EQ(u.characters, QString::fromUtf8(c.characters));
    }
    // The text names field 4 as the subject and any other field by its number, then says the
    // subject and text are kept for another try.
    EXPECT_EQ(NotInTableCodePageMessage(4, "«»—€", CodePage::Dos866),
              "Сообщение не отправлено: в теме сообщения есть знаки, которых нет в кодировке DOS-866 таблицы "
              "base\\mail_up.dbf: «»—€. Тема и текст сообщения сохранены, его можно отправить ещё раз.");
    EXPECT_EQ(NotInTableCodePageMessage(5, "«»", CodePage::Dos866),
              "Сообщение не отправлено: в поле 5 есть знаки, которых нет в кодировке DOS-866 таблицы "
              "base\\mail_up.dbf: «». Тема и текст сообщения сохранены, его можно отправить ещё раз.");
}

} // namespace
