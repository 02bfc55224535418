// About and help windows, administrator password dialog: driven by element name.
#include "CodePage.h"
#include "Gvar.h"
#include "ShowMessage.h"
#include "Unit2.h"
#include "Unit7.h"
#include "passdial.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {


// A program folder of its own as the current folder, and every message recorded.
class InfoWindows : public ::testing::Test {
protected:
    // Each test runs with a fresh temporary folder as the current folder, so the forms look for
    // about.txt and help.txt there and find only what the test wrote. A failed ASSERT here ends
    // SetUp early, and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The previous current folder is kept so TearDown can return to it; otherwise later tests
        // in the same process would resolve relative paths against a temporary folder that no
        // longer exists.
        old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        // Every ShowMessage text is appended to messages instead of being shown, so tests can
        // compare the exact list and prove that a message came exactly once.
        SetShowMessageHook([this](const QString &m) { messages << m; });
        // AdminMode is process-wide state; resetting it here keeps a password test that switched
        // it on from affecting the next test.
        AdminMode() = false;
    }
    void TearDown() override
    {
        // The hook lambda captures this, so it is cleared before the fixture and its messages list
        // go away.
        SetShowMessageHook({});
        AdminMode() = false;
        QDir::setCurrent(old);
    }
    // Encodes the text as Windows-1251, the code page the forms read their files in, and writes it
    // under the given name in the test folder. If any character has no Windows-1251 form, the
    // ASSERT fails the test instead of writing a lossy file.
    void writeCp1251(const QString &name, const QString &text)
    {
        const auto bytes = xr::platform::encode(text, xr::platform::CodePage::Win1251);
        ASSERT_TRUE(bytes.has_value()) << name.toStdString() << " holds characters outside Windows-1251";
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
    }
    // Looks a child up by object name only. A missing child is recorded as a failure, but nullptr
    // is still returned, so every caller ASSERTs the pointers before using them.
    template <class T> T *child(QObject *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QTemporaryDir dir;
    QString old;
    QStringList messages;
};

// ---- About window -------------------------------------------------------------

TEST_F(InfoWindows, AboutShowsTheCp1251TextAndCloseOnlyHides)
{
    // The text has CRLF line ends, guillemets and the numero sign, all of which Windows-1251
    // holds. The later expectation shows each CRLF turned into a single line break and the final
    // line break dropped.
    writeCp1251("about.txt", "XR Report Interface\r\nВерсия 1.0\r\nКонсоль магазина: «отчёты» №5\r\n");
    TForm2 form;
    EXPECT_EQ(form.objectName(), "Form2");
    EXPECT_EQ(form.windowTitle(), "О программе");
    auto *memo = child<QPlainTextEdit>(&form, "Memo1");
    auto *close = child<QPushButton>(&form, "Button1");
    ASSERT_TRUE(memo && close);
    // The about text is loaded during construction, so an empty message list at this point already
    // means the file was found and read.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(memo->toPlainText(), "XR Report Interface\nВерсия 1.0\nКонсоль магазина: «отчёты» №5");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_EQ(memo->accessibleName(), "О программе");
    EXPECT_EQ(close->accessibleName(), "Закрыть");
    EXPECT_EQ(form.size(), QSize(849, 646));

    form.show();
    // Both the close button and close() only hide the window; the memo keeps its text, so the same
    // form object can be shown again without rereading.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(memo->toPlainText().left(19), "XR Report Interface"); // still there after hiding
}

// Without about.txt the constructor reports the missing file once, naming it, and leaves the memo
// empty rather than failing.
TEST_F(InfoWindows, AboutWithoutItsFileSaysSoOnceAndStaysEmpty)
{
    TForm2 form;
    EXPECT_EQ(messages, QStringList{"Не могу найти файл about.txt!"});
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

// ---- Help window --------------------------------------------------------------

TEST_F(InfoWindows, HelpLoadsShortlyAfterCreationOnce)
{
    writeCp1251("help.txt", "Помощь\nСтрока состояния\n");
    TForm7 form;
    EXPECT_EQ(form.objectName(), "Form7");
    EXPECT_EQ(form.windowTitle(), "Помощь");
    auto *memo = child<QPlainTextEdit>(&form, "Memo1");
    auto *timer = child<QTimer>(&form, "Timer1");
    auto *close = child<QPushButton>(&form, "Button1");
    ASSERT_TRUE(memo && timer && close);
    // Unlike the about window, help is read from a 100 ms single-shot timer started in the
    // constructor. The memo is still empty right after construction, which proves the read is
    // deferred.
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(memo->toPlainText().isEmpty()); // not before the timer fires

    // QTRY polls, processing events for up to five seconds, until the timer has fired and the text
    // is in place. As with about.txt, the final line break is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(memo->toPlainText(), QString("Помощь\nСтрока состояния"), 5000);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(memo->isReadOnly());
    // No scroll bar of its own, but a text longer than the window scrolls.
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Equal minimum and maximum sizes mean the help window cannot be resized.
    EXPECT_EQ(form.minimumSize(), QSize(862, 585));
    EXPECT_EQ(form.maximumSize(), QSize(862, 585));
    EXPECT_EQ(memo->accessibleName(), "Помощь");
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_EQ(close->accessibleName(), "Закрыть");

    // The file is not read again later in the run.
    writeCp1251("help.txt", "другой текст");
    // The 250 ms wait is more than two timer intervals; the unchanged text after the file was
    // rewritten proves the single-shot timer does not read it again.
    QTest::qWait(250);
    EXPECT_EQ(memo->toPlainText(), "Помощь\nСтрока состояния");

    form.show();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(InfoWindows, HelpWithoutItsFileSaysSoOnce)
{
    TForm7 form;
    // The test first waits until the report arrives, then waits 250 ms more, so a second report
    // would also be caught by the exact comparison.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 5000);
    QTest::qWait(250);
    EXPECT_EQ(messages, QStringList{"Не могу найти файл help.txt!"});
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

// The texts delivered with the program fit Windows-1251 and show as written.
TEST_F(InfoWindows, DeliveredTextsShowInTheirWindows)
{
    // The delivered texts are read as UTF-8 from the source tree and re-encoded through
    // writeCp1251, which fails the test if any character does not fit Windows-1251. The minimum
    // size of 200 characters guards against an empty or stub file passing.
    for (const char *name : {"about.txt", "help.txt"}) {
        QFile src(QString(XR_SOURCE_DIR "/messages/texts/") + name);
        ASSERT_TRUE(src.open(QIODevice::ReadOnly)) << name;
        const QString text = QString::fromUtf8(src.readAll());
        ASSERT_GT(text.size(), 200) << name;
        writeCp1251(name, text);
    }
    TForm2 about;
    TForm7 help;
    // Only the help window needs waiting; the about window has already read its file during
    // construction.
    QTRY_VERIFY_WITH_TIMEOUT(!help.Memo1->toPlainText().isEmpty(), 5000);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(about.Memo1->toPlainText().startsWith("XR Report Interface\n"));
    EXPECT_TRUE(help.Memo1->toPlainText().contains("Строка состояния"));
    EXPECT_TRUE(help.Memo1->toPlainText().contains("Режим Администратора"));
}

// ---- Password dialog ----------------------------------------------------------

struct PasswordDialogTest : InfoWindows {
    // The dialog is built after the base SetUp so the message hook and AdminMode reset are already
    // in place. It is then shown and exposed so that key clicks and mouse clicks reach real
    // widgets.
    void SetUp() override
    {
        InfoWindows::SetUp();
        dlg = std::make_unique<TPasswordDlg>();
        edit = child<QLineEdit>(dlg.get(), "Password");
        ok = child<QPushButton>(dlg.get(), "OKBtn");
        cancel = child<QPushButton>(dlg.get(), "CancelBtn");
        ASSERT_TRUE(edit && ok && cancel);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // Clears the box, then types the text one key at a time as a user would. The ASSERT makes sure
    // the box accepted every character, so a refusal is attributed to the password check and not
    // to the input.
    void type(const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        ASSERT_EQ(edit->text(), text);
    }
    std::unique_ptr<TPasswordDlg> dlg;
    QLineEdit *edit = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

TEST_F(PasswordDialogTest, ElementsCaptionsAndMaskedInput)
{
    EXPECT_EQ(dlg->objectName(), "PasswordDlg");
    EXPECT_EQ(dlg->windowTitle(), "Пароль администратора");
    EXPECT_EQ(dlg->size(), QSize(233, 93));
    auto *label = child<QLabel>(dlg.get(), "Label1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Введите пароль:");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(edit->accessibleName(), "Введите пароль:");
    EXPECT_EQ(ok->accessibleName(), "OK");
    EXPECT_EQ(cancel->accessibleName(), "Cancel");
    EXPECT_EQ(label->accessibleName(), "Введите пароль:");
    type("xr60");
    // Four typed characters display as four asterisks, so the box uses password echo.
    EXPECT_EQ(edit->displayText(), "****");
}

TEST_F(PasswordDialogTest, WrongPasswordsAreRefusedAndTheBoxEmptied)
{
    // Each wrong password differs from the accepted one in a single way. One changes the case of a
    // single letter, one is empty, and one adds a trailing character. Together they show that the
    // comparison is exact and case-sensitive.
    for (const QString &wrong : {QString("xR604172839516027"), QString(), QString("xr6041728395160270")}) {
        SCOPED_TRACE(wrong.toStdString());
        // Clearing messages on every pass means each attempt must produce exactly one refusal of
        // its own.
        messages.clear();
        type(wrong);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{"Не верный пароль!"});
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_FALSE(AdminMode());
        EXPECT_TRUE(dlg->isVisible()); // another try is allowed
    }
}

TEST_F(PasswordDialogTest, RightPasswordTurnsAdministratorModeOnAndHides)
{
    // The right password shows no message, turns AdminMode on, empties the box and hides the
    // dialog, so the typed password does not stay in the widget.
    type("xr604172839516027");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(AdminMode());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(PasswordDialogTest, EnterIsOk)
{
    type("xr604172839516027");
    // Return in the box acts as OK because OK is the default button, as the caption test shows.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(AdminMode());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(PasswordDialogTest, CancelEscapeAndCloseKeepTheTypedText)
{
    // Starting with the mode on shows that Cancel does not switch it off; a later step starts with
    // it off to show that closing does not switch it on.
    AdminMode() = true; // Cancel leaves the mode as it is, whatever it is
    type("xr6041");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(AdminMode());
    dlg->show();
    // Unlike OK, Cancel leaves the typed text in the box, and it is still there when the dialog is
    // shown again.
    EXPECT_EQ(edit->text(), "xr6041");

    AdminMode() = false;
    // Escape hides the dialog the same way Cancel does.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    dlg->show();
    // close() is the third way to dismiss the dialog. After all three, the text, the mode and the
    // empty message list are unchanged.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(edit->text(), "xr6041");
    EXPECT_FALSE(AdminMode());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
