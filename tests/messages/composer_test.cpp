// The message composer, driven by element name: the checks, the package read back by
// unzip and zipinfo, the record in mail_up.dbf, numbering, the failures that keep the
// message, and the font dialog.
#include "Composer.h"
#include "MailTestSupport.h"
#include "RtfCodec.h"
#include "ShowMessage.h"
#include "sendmail.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using mailtest::MailStore;

// Each test gets a fresh MailStore, made the current folder, and a fresh composer window. Every
// text the code would show in a message box is collected in messages instead.
class Composer : public ::testing::Test {
protected:
    // The hook goes in before any click so no modal box can stop a test. TearDown clears it so the
    // hook no longer refers to this fixture once it is destroyed.
    void SetUp() override { SetShowMessageHook([this](const QString &m) { messages << m; }); }
    void TearDown() override { SetShowMessageHook({}); }

    // Fills the two fields the send button reads. setPlainText also drops any formatting left from
    // an earlier case.
    void type(const QString &subject, const QString &body)
    {
        form.Edit1->setText(subject);
        form.RichEdit1->setPlainText(body);
    }
    // Names in a package, in archive order, as zipinfo lists them.
    QStringList entries(const QString &relative)
    {
        // zipinfo -1 prints one name per line; splitting with SkipEmptyParts drops the empty piece
        // after the final newline.
        const auto r = RunTool("zipinfo", {"-1", store.path(relative)});
        EXPECT_EQ(r.exitCode, 0);
        return r.out.split('\n', Qt::SkipEmptyParts);
    }
    QByteArray entry(const QString &relative, const QString &name)
    {
        QProcess p; // the entry's bytes as they are, not as text
        // unzip -p writes the entry's contents to standard output, so the bytes can be compared
        // without any text conversion.
        p.start("unzip", {"-p", store.path(relative), name});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }
    // What a sending that did not happen leaves: the message in the window, nothing queued.
    void expectKept(const QString &subject, const QString &body, const dbftest::Rows &table)
    {
        // The table is compared row for row with what was read before the click, so an added,
        // blank or changed record fails. them.txt and text.rtf are the working files a send writes
        // into temp before packing.
        EXPECT_EQ(form.Edit1->text(), subject);
        EXPECT_EQ(form.RichEdit1->toPlainText(), body);
        EXPECT_EQ(store.table("base/mail_up.dbf"), table);
        EXPECT_FALSE(store.exists("temp/them.txt"));
        EXPECT_FALSE(store.exists("temp/text.rtf"));
    }

    MailStore store;
    TForm14 form;
    QStringList messages;
};

// Only Send and Close start enabled. The recipient list is disabled and holds just the fixed
// "Всем". The font dialog starts at an 11-pixel font, neither bold nor italic.
TEST_F(Composer, ElementsCaptionsAndTheFixedRecipient)
{
    EXPECT_EQ(form.objectName(), "Form14");
    EXPECT_EQ(form.windowTitle(), "Отправка сообщения");
    EXPECT_EQ(form.minimumSize(), QSize(811, 678));
    const struct {
        const char *name, *caption;
        bool enabled;
    } buttons[] = {{"Button1", "Добавить", false}, {"Button2", "Убрать", false},  {"Button3", "Всем", false},
                   {"Button5", "Очистить", false}, {"Button4", "Отправить", true}, {"Button6", "Закрыть", true}};
    for (const auto &b : buttons) {
        auto *button = form.findChild<QPushButton *>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
    }
    EXPECT_TRUE(form.Button4->font().bold());
    EXPECT_EQ(form.Button4->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    auto *list = form.findChild<QListWidget *>("ListBox1");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Всем");
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(form.findChild<QComboBox *>("ComboBox1")->isEnabled());
    EXPECT_EQ(form.findChild<QComboBox *>("ComboBox1")->count(), 0);
    EXPECT_FALSE(form.findChild<QLabel *>("Label1")->isEnabled());
    EXPECT_EQ(form.findChild<QLabel *>("Label1")->text(), "Адресаты:");
    EXPECT_EQ(form.findChild<QLabel *>("Label2")->text(), "Кому:");
    EXPECT_EQ(form.findChild<QLabel *>("Label3")->text(), "Тема:");
    EXPECT_EQ(form.findChild<QLineEdit *>("Edit1")->accessibleName(), "Тема:");
    ASSERT_TRUE(form.findChild<QTextEdit *>("RichEdit1"));
    auto *menu = form.findChild<QMenu *>("PopupMenu1");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Шрифт");
    auto *fonts = form.findChild<TFontDialog *>("FontDialog1");
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->Font().family(), "MS Sans Serif");
    EXPECT_EQ(fonts->Font().pixelSize(), 11);
    EXPECT_FALSE(fonts->Font().bold() || fonts->Font().italic());

    // Closing hides; what was typed stays.
    type("Тема", "Текст");
    form.show();
    // Close must hide the window without clearing the fields or showing any message.
    form.Button6->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Edit1->text(), "Тема");
    EXPECT_TRUE(messages.isEmpty());
}

// Each case fails exactly one check and must leave the window text, the empty table, the upload
// folder and temp untouched. The case that clears ListBox1 comes last because the list is never
// refilled, so every case after it would fail on the recipient check instead.
TEST_F(Composer, ChecksStopTheSendingBeforeAnythingIsWritten)
{
    store.mailUp({});
    // The emoji case shows the subject is checked against Windows-1251 before any file is written.
    const struct {
        const char *subject, *body;
        bool recipient;
        const char *message;
    } cases[] = {
        {"", "", true, "Вы забыли вписать Тему сообщения!"},
        {"", "Текст", true, "Вы забыли вписать Тему сообщения!"},
        {"Тема", "", true, "Вы забыли вписать Текст сообщения!!"},
        {"Смайлик 😀", "Текст", true,
         "В теме сообщения есть знаки, которых нет в кодировке Windows-1251: 😀. Сообщение не отправлено."},
        {"", "", false, "Вы забыли выбрать адресата"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        if (!c.recipient)
            form.ListBox1->clear();
        messages.clear();
        type(QString::fromUtf8(c.subject), QString::fromUtf8(c.body));
        form.Button4->click();
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        expectKept(QString::fromUtf8(c.subject), QString::fromUtf8(c.body), {});
        EXPECT_TRUE(store.files("mail/upload").isEmpty());
        EXPECT_TRUE(store.files("temp").isEmpty());
    }
}

// Bolding the first word of the body checks that formatting reaches text.rtf. With an empty table,
// the first package is numbered messg00001.zip.
TEST_F(Composer, SendingQueuesACompletePackageAndItsRecord)
{
    store.mailUp({});
    type("Заявка на товар «Ёлочка»", "Прошу прислать 10 коробок.\nСпасибо!");
    QTextCursor bold(form.RichEdit1->document());
    bold.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(f);
    form.Button4->click();

    EXPECT_EQ(messages, QStringList{"Сообщение отправлено!"});
    const QString package = "mail/upload/messg00001.zip";
    ASSERT_EQ(store.files("mail/upload"), QStringList{"messg00001.zip"});
    // unzip -tq tests the archive quietly; exit code 0 means every entry decompresses and matches
    // its checksum.
    EXPECT_EQ(RunTool("unzip", {"-tq", store.path(package)}).exitCode, 0);
    EXPECT_EQ(entries(package), (QStringList{"them.txt", "text.rtf"}));
    // Deflated at the highest level ("defX"), plain: no encryption, no Zip64.
    const QString listing = RunTool("zipinfo", {store.path(package)}).out;
    // A count of exactly two ties the highest compression level to both entries, not just one.
    EXPECT_EQ(listing.count(" defX "), 2) << listing.toStdString();
    EXPECT_FALSE(RunTool("zipinfo", {"-v", store.path(package)}).out.contains("Zip64", Qt::CaseInsensitive));
    // The subject travels as them.txt in Windows-1251 with CR LF, the same bytes SubjectFile
    // produces.
    EXPECT_EQ(entry(package, "them.txt"), *xr::platform::encode(QString("Заявка на товар «Ёлочка»\r\n"),
                                                                 xr::platform::CodePage::Win1251));
    const QByteArray rtf = entry(package, "text.rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(40).toStdString();
    QTextDocument doc;
    // Reading the RTF back through the codec proves the body round-trips. The bold on the first
    // fragment shows that formatting goes along with the text.
    ASSERT_TRUE(xr::rtf::ReadRtf(rtf, doc));
    EXPECT_EQ(doc.toPlainText(), "Прошу прислать 10 коробок.\nСпасибо!");
    EXPECT_TRUE(doc.begin().begin().fragment().charFormat().font().bold()) << "formatting goes along";

    const dbftest::Rows rows = store.table("base/mail_up.dbf");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], "messg00001.zip");
    // Only the shape of the time stamp is checked, with a one- or two-digit hour, so the test does
    // not depend on the clock.
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$").match(rows[0][1]).hasMatch())
        << rows[0][1].toStdString();
    EXPECT_EQ(rows[0].mid(2), (QStringList{"0", "Заявка на товар «Ёлочка»", "Всем;", "0"}));
    // A successful send clears the subject and body but leaves the recipients as they were.
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_TRUE(form.RichEdit1->toPlainText().isEmpty());
    EXPECT_EQ(form.ListBox1->count(), 1) << "the recipients stay";
    // Both working files are removed from temp once they are packed.
    EXPECT_TRUE(store.files("temp").isEmpty()) << store.files("temp").join(",").toStdString();
}

TEST_F(Composer, AnAttachmentInTempGoesThirdAndIsRemoved)
{
    // The last record holds 00041, so the new package is 00042. The include.xls placed in temp
    // must go in third, byte for byte, and then leave temp.
    store.mailUp({{"messg00041.zip", "d", "1", "Старое", "Всем;", "0"}});
    store.write("temp/include.xls", "BIFF bytes \x01\x02");
    type("Остатки", "Во вложении.");
    form.Button4->click();
    EXPECT_EQ(messages, QStringList{"Сообщение отправлено!"});
    const QString package = "mail/upload/messg00042.zip";
    EXPECT_EQ(RunTool("unzip", {"-tq", store.path(package)}).exitCode, 0);
    EXPECT_EQ(entries(package), (QStringList{"them.txt", "text.rtf", "include.xls"}));
    EXPECT_EQ(entry(package, "include.xls"), QByteArray("BIFF bytes \x01\x02"));
    EXPECT_TRUE(store.files("temp").isEmpty());
}

TEST_F(Composer, PackageNumbersFollowTheLastRecordAndSkipWaitingPackages)
{
    const struct {
        const char *last;
        QStringList waiting;
        const char *next;
    } cases[] = {
        {"messg00009.zip", {}, "messg00010.zip"},
        {"messg00099.zip", {}, "messg00100.zip"},
        {"messg99999.zip", {}, "messg00000.zip"},
        {"messg00009.zip", {"messg00010.zip"}, "messg00011.zip"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next);
        // The number comes from the last record, not from the largest one.
        store.mailUp({{"messg50000.zip", "d", "1", "a", "Всем;", "0"}, {c.last, "d", "1", "b", "Всем;", "0"}});
        // Packages left by the previous case are deleted, so only this case's waiting files can
        // block a number.
        for (const QString &f : store.files("mail/upload"))
            QFile::remove(store.path("mail/upload/" + f));
        for (const QString &w : c.waiting)
            store.write("mail/upload/" + w, "waiting");
        messages.clear();
        type("Тема", "Текст");
        form.Button4->click();
        EXPECT_EQ(messages, QStringList{"Сообщение отправлено!"});
        // Each case rewrites the table with two rows, so the new record is always the third row,
        // at index 2.
        EXPECT_EQ(store.table("base/mail_up.dbf").value(2).value(0), QString::fromUtf8(c.next));
        EXPECT_TRUE(store.exists("mail/upload/" + QString::fromUtf8(c.next)));
        for (const QString &w : c.waiting)
            EXPECT_EQ(store.read("mail/upload/" + w), "waiting") << "a waiting package is never overwritten";
    }
}

// Each case starts from a freshly written table, both folders and an attachment, then breaks one
// thing. The table is read after the break, so the comparison is against the broken state. With
// last record 00007 the intended package is 00008. The subject "Заявка №2" has 9 characters, one
// more than a field of width 8. The recipients "Всем;" have 5 characters, one more than a field of
// width 4.
TEST_F(Composer, AMessageThatCannotBeQueuedStaysInTheWindow)
{
    const dbftest::Rows before{{"messg00007.zip", "d", "0", "Ждёт", "Всем;", "0"}};
    const struct {
        const char *name;
        std::function<void()> breakIt;
        const char *message;
    } cases[] = {
        {"upload folder missing", [&] { QDir(store.path("mail/upload")).removeRecursively(); },
         "Сообщение не отправлено: не могу поместить пакет messg00008.zip в папку mail\\upload\\. Тема и текст "
         "сообщения сохранены, его можно отправить ещё раз."},
        {"table missing", [&] { QFile::remove(store.path("base/mail_up.dbf")); },
         "Сообщение не отправлено: не могу открыть base\\mail_up.dbf. Тема и текст сообщения сохранены, его можно "
         "отправить ещё раз."},
        {"subject wider than its field", [&] { store.mailUp(before, 8); },
         "Тема сообщения длиннее 8 знаков. Сообщение не отправлено."},
        {"recipients field too narrow",
         [&] {
             dbftest::WriteTable(store.path("base/mail_up.dbf"),
                                 {{"FILENAME", fkCharacter, 20}, {"DATE", fkCharacter, 30}, {"OTPRAVLEN", fkCharacter, 1},
                                  {"THEME", fkCharacter, 254}, {"ADRESAT", fkCharacter, 4}, {"FLAG", fkCharacter, 1}},
                                 {{"messg00007.zip", "d", "0", "Ждёт", "Все", "0"}});
         },
         "Сообщение не отправлено: в таблице base\\mail_up.dbf в поле 5 помещается только 4 знаков. Тема и текст "
         "сообщения сохранены, его можно отправить ещё раз."},
        {"temp folder is a file: nothing can be packed", [&] {
             QDir(store.path("temp")).removeRecursively();
             store.write("temp", "not a folder");
         },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store.mailUp(before);
        QDir().mkpath(store.path("mail/upload"));
        QDir().mkpath(store.path("temp"));
        store.write("temp/include.xls", "attachment");
        c.breakIt();
        const dbftest::Rows table = store.table("base/mail_up.dbf");
        messages.clear();
        type("Заявка №2", "Текст заявки");
        form.Button4->click();
        ASSERT_FALSE(messages.isEmpty());
        // For the case where temp is a file, only the prefix of the archiver's error is fixed, so
        // a null message selects the prefix check.
        if (c.message)
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(messages.last().startsWith("OpenArchive: ")) << messages.join("|").toStdString();
        expectKept("Заявка №2", "Текст заявки", table);
        EXPECT_TRUE(store.files("mail/upload").isEmpty());
        // When temp is still a folder, the attachment must remain for the next try. In the case
        // where temp is a file there is nothing to list.
        if (QFileInfo(store.path("temp")).isDir()) {
            EXPECT_EQ(store.files("temp"), QStringList{"include.xls"}) << "the attachment waits for the next try";
        }
        QFile::remove(store.path("temp"));
    }
}

// The first five characters, "Важно", are selected. answer queues a callback before the menu item
// opens the dialog, so it runs from the dialog's own event loop. The callback sets a bold 14-point
// font and a red colour, then accepts or cancels.
TEST_F(Composer, FontDialogSetsTheSelectionsFontAndColour)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.RichEdit1->setPlainText("Важно: завтра");
    QTextCursor c(form.RichEdit1->document());
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 5);
    form.RichEdit1->setTextCursor(c);

    const auto answer = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto *dlg = form.findChild<TFontDialog *>("FontDialog1");
            ASSERT_TRUE(dlg && dlg->isVisible());
            QFont font("DejaVu Sans", 14);
            font.setBold(true);
            dlg->SetFont(font);
            dlg->SetColour(QColor(0xFF0000));
            accept ? dlg->accept() : dlg->reject();
        });
    };
    answer(false);
    form.N1->trigger();
    // Cancel runs first, so a selection still without bold proves the rejected font was not
    // applied.
    EXPECT_FALSE(form.RichEdit1->textCursor().charFormat().font().bold()) << "cancel changes nothing";

    answer(true);
    form.N1->trigger();
    const QTextCharFormat chosen = form.RichEdit1->textCursor().charFormat();
    EXPECT_TRUE(chosen.font().bold());
    EXPECT_EQ(chosen.font().pointSize(), 14);
    EXPECT_EQ(chosen.foreground().color(), QColor(0xFF0000));
    QTextCursor after(form.RichEdit1->document());
    // Position 9 lies inside "завтра", beyond the five selected characters, so that text must stay
    // unbolded.
    after.setPosition(9);
    EXPECT_FALSE(after.charFormat().font().bold()) << "only the selection";
    EXPECT_EQ(form.focusWidget(), form.RichEdit1) << "the body has the focus back";
}

// mail_up.dbf as the exchange module may keep it: code page 866 (language byte 0x26),
// one package already queued, and field 2 of the given type.
QByteArray dosMailUp(char stampType = 'C')
{
    // Each field is padded with blanks to its width: 20, 30, 1, 254, 254 and 1, which is 560
    // bytes. The leading blank added to the row is dBASE's mark for a record that is not deleted.
    // The queued package is numbered 00003 and already marked as sent.
    const QByteArray record = QByteArray("messg00003.zip").leftJustified(20, ' ') +
                              QByteArray("01.12.2026 10:00:00").leftJustified(30, ' ') + "1" +
                              QByteArray("x").leftJustified(254, ' ') + QByteArray("\x82\xe1\xa5\xac;").leftJustified(254, ' ') + "0";
    return dbftest::rawTable({{"FILENAME", 'C', 20}, {"DATE", stampType, 30}, {"OTPRAVLEN", 'C', 1},
                              {"THEME", 'C', 254}, {"ADRESAT", 'C', 254}, {"FLAG", 'C', 1}},
                             {" " + record}, 0x26);
}

// A record the table would refuse is never begun: nothing is packed, placed or written,
// and the message says which characters the table cannot hold.
TEST_F(Composer, ASubjectTheTablesCodePageCannotHoldLeavesEverythingAsItWas)
{
    const struct {
        const char *subject, *characters;
    } cases[] = {{"Ёлки «в наличии»", "«»"}, {"Склад — закрыт", "—"}, {"Цена 5 €", "€"}, {"«Ёлки» — 5 €", "«»—€"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subject);
        store.write("base/mail_up.dbf", dosMailUp());
        const QByteArray before = store.read("base/mail_up.dbf");
        messages.clear();
        type(QString::fromUtf8(c.subject), "Текст\nвторая строка");
        form.Button4->click();
        EXPECT_EQ(messages, QStringList{xr::composer::NotInTableCodePageMessage(
                                4, QString::fromUtf8(c.characters), xr::platform::CodePage::Dos866)});
        EXPECT_EQ(store.read("base/mail_up.dbf"), before) << "the table byte for byte as before";
        EXPECT_TRUE(store.files("mail/upload").isEmpty());
        EXPECT_TRUE(store.files("temp").isEmpty()) << "no package and no working file left";
        EXPECT_EQ(form.Edit1->text(), QString::fromUtf8(c.subject));
        EXPECT_EQ(form.RichEdit1->toPlainText(), "Текст\nвторая строка");
    }

    // Without the characters the same message goes, numbered after the last package.
    messages.clear();
    // Without those characters the subject fits code page 866. The last record is 00003, so the
    // message is queued as messg00004.zip in a second row.
    type("Ёлки в наличии № 5", "Текст");
    form.Button4->click();
    EXPECT_EQ(messages, QStringList{"Сообщение отправлено!"});
    const dbftest::Rows rows = store.table("base/mail_up.dbf");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].mid(2, 3), (QStringList{"0", "Ёлки в наличии № 5", "Всем;"}));
    EXPECT_EQ(rows[1][0], "messg00004.zip");
    EXPECT_EQ(store.files("mail/upload"), QStringList{"messg00004.zip"});
}

// A record the table refuses only while it is filled (here a numeric field 2, which the
// date and time cannot go into): the record is dropped, never added blank, and the
// package placed for it is taken back.
TEST_F(Composer, ARecordRefusedHalfWayIsDroppedAndItsPackageTakenBack)
{
    // With field 2 typed 'N', the time stamp cannot be written into row 2, the new record. The
    // copy of the table taken before the click lets the test check it is restored byte for byte.
    store.write("base/mail_up.dbf", dosMailUp('N'));
    const QByteArray before = store.read("base/mail_up.dbf");
    type("Заявка", "Текст");
    form.Button4->click();
    ASSERT_EQ(messages.size(), 1);
    // Only the prefix of the message is fixed, so any further detail after the row and field may
    // vary.
    EXPECT_TRUE(messages[0].startsWith("Сообщение не отправлено: не могу записать base\\mail_up.dbf (SetFieldData: "
                                       "Ошибка данных - Ряд: 2, Поле: 2)"))
        << messages[0].toStdString();
    EXPECT_EQ(store.read("base/mail_up.dbf"), before) << "the table byte for byte as before";
    EXPECT_TRUE(store.files("mail/upload").isEmpty());
    EXPECT_TRUE(store.files("temp").isEmpty());
    EXPECT_EQ(form.Edit1->text(), "Заявка");
    EXPECT_EQ(form.RichEdit1->toPlainText(), "Текст");
}

} // namespace
