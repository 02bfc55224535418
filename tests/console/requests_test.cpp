// The request commands of the real main window (report request with its confirmation
// window, stock and document requests, the request windows it opens) and the document
// request window, driven by element name in a temporary store folder.
#include "CodePage.h"
#include "DbfFixture.h"
#include "DocumentRequest.h"
#include "FormKit.h"
#include "Gvar.h"
#include "Regional.h"
#include "ShowMessage.h"
#include "Unit16.h"
#include "Unit5.h"
#include "Unit6.h"
#include "dialog1.h"
#include "xrinterface.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

namespace docs = xr::documents;

// Collects the text of every row in display order, so a whole list can be compared with one
// QStringList in a single expectation.
QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Encodes expected file content in Windows-1251, and the tests compare raw bytes with it, so any
// change of code page or line ending shows up.
QByteArray cp1251(const QString &s) { return xr::platform::encode(s, xr::platform::CodePage::Win1251).value(); }

// Each test runs with the working folder switched to a fresh temporary store holding base and temp
// subfolders. Message boxes are captured into messages_ instead of being shown, and a new main
// window is wired to its own set of secondary windows.
class Requests : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldCwd_ = QDir::currentPath();
        // The request code uses relative paths such as temp/dateflag.dt and loadtrz.pos, so every
        // file these tests check lands in the temporary store; TearDown restores the old folder.
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        qputenv("XR_STARTUP_DIR", startup_.path().toLocal8Bit());
        for (const char *d : {"base", "temp"})
            QDir().mkdir(QLatin1String(d));
        // Every ShowMessage call made during a test is appended to messages_, which lets tests
        // assert exact message texts, their order and their count.
        SetShowMessageHook([this](const QString &m) { messages_ << m; });
        // ReportRequest() is state that outlives one test, because it is assigned both here and in
        // TearDown. It is reset before the windows exist, so an answer from an earlier test cannot
        // leak in.
        ReportRequest() = TReportRequest{};
        // The secondary windows are built before the main window, which receives only pointers to
        // them through SetWindows.
        windows_ = std::make_unique<Windows>();
        form_ = std::make_unique<TForm1>();
        form_->SetWindows(windows_->typed);
        // Drops anything reported while the main window was being built, so each test sees only
        // its own messages.
        messages_.clear();
    }
    void TearDown() override
    {
        // The main window goes first because it holds pointers into windows_. The message hook is
        // cleared only after both are gone.
        form_.reset();
        windows_.reset();
        SetShowMessageHook({});
        ReportRequest() = TReportRequest{};
        QDir::setCurrent(oldCwd_);
    }

    // What the confirmation window saw while the request waited for it.
    struct Seen {
        bool shown = false;
        // Starts true, so a test that expects false also fails when the window was never seen.
        bool button1Enabled = true;
    };
    // Once the confirmation window shows, `answer` is given (from inside the wait).
    std::shared_ptr<Seen> answerWhenAsked(std::function<void(TOKBottomDlg &)> answer)
    {
        // A 10 ms timer polls for the confirmation window. The request waits for its answer while
        // events keep being processed, so the timer fires during that wait, records what it sees
        // and then answers. The result is shared so the test can read it after the click returns.
        auto seen = std::make_shared<Seen>();
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [this, poll, seen, answer] {
            TOKBottomDlg &dlg = windows_->confirm;
            if (!dlg.isVisible())
                return;
            // Polling stops at the first sighting so the answer is given only once. deleteLater
            // lets the timer delete itself from inside its own timeout.
            poll->stop();
            poll->deleteLater();
            seen->shown = true;
            // Button1 is read while the request is still waiting, because the answer changes it
            // again.
            seen->button1Enabled = form_->Button1->isEnabled();
            answer(dlg);
        });
        poll->start();
        // polls_ keeps guarded pointers, which become null once a timer has deleted itself.
        polls_.emplace_back(poll);
        return seen;
    }
    void writeStamp(const QDateTime &when)
    {
        // Writes the stamp as one CRLF-terminated line in the dateTimeToStr form, which is the
        // form storedStamp parses back.
        ASSERT_TRUE(dbftest::writeAll("temp/dateflag.dt", xr::platform::dateTimeToStr(when).toLatin1() + "\r\n"));
    }
    QDateTime storedStamp() const
    {
        // An unparsable stamp yields an invalid QDateTime, which then fails the time comparisons
        // in the callers.
        const QByteArray b = dbftest::readAll("temp/dateflag.dt");
        EXPECT_TRUE(b.endsWith("\r\n")) << b.toStdString();
        EXPECT_EQ(b.count('\n'), 1);
        return xr::platform::strToDateTime(QString::fromLatin1(b.trimmed())).value_or(QDateTime());
    }
    // These tests treat the presence of loadtrz.pos in the store folder as a sent report request;
    // its content is not checked here.
    bool sent() const { return QFile::exists("loadtrz.pos"); }

    QTemporaryDir store_, startup_;
    QString oldCwd_;
    QStringList messages_;
    // typed holds the addresses of the sibling members declared above it. A Windows object must
    // therefore stay where it was built, which is why the fixture holds it through unique_ptr and
    // never copies it.
    struct Windows {
        TForm5 period;
        TForm6 full;
        TOKBottomDlg confirm;
        TForm16 documents;
        TAppWindows typed{.Form5 = &period, .Form6 = &full, .OKBottomDlg = &confirm, .Form16 = &documents};
    };
    std::unique_ptr<Windows> windows_;
    std::unique_ptr<TForm1> form_;
    std::vector<QPointer<QTimer>> polls_;
};

// ---- Confirmation window ---------------------------------------------------------

TEST_F(Requests, ConfirmationWindowElements)
{
    TOKBottomDlg &dlg = windows_->confirm;
    EXPECT_EQ(dlg.objectName(), "OKBottomDlg");
    EXPECT_EQ(dlg.windowTitle(), "Подтверждение отправки отчета...");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.isModal());
    auto *label = dlg.findChild<QLabel *>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Внимание!!!");
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    auto *memo = dlg.findChild<QPlainTextEdit *>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->toPlainText().split('\n'),
              (QStringList{"Вы уже нажимали кнопку \"Получить Отчет с Касс\" ", "один раз за последние 12 часов.",
                           "Помните, что запрашивать отчет с касс нужно не чаще ", "чем раз в сутки.",
                           "Так же помните, что запрос отправляется сразу на ", "ВСЕ кассы.", "",
                           "Вы уверены, что хотите запросить отчет с касс еще ", "раз?"}));
    auto *yes = dlg.findChild<QPushButton *>("OKBtn");
    auto *no = dlg.findChild<QPushButton *>("CancelBtn");
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->text(), "Да");
    EXPECT_TRUE(yes->isDefault());
    EXPECT_EQ(no->text(), "Нет");
}

// ---- Report request ----------------------------------------------------------------

TEST_F(Requests, FirstRequestEverAsksAndEveryWayOfAnsweringCounts)
{
    // The four ways of ending the confirmation window; only "Да" sends.
    const struct {
        const char *name;
        std::function<void(TOKBottomDlg &)> answer;
        bool sends;
    } cases[] = {
        {"Да", [](TOKBottomDlg &d) { d.findChild<QPushButton *>("OKBtn")->click(); }, true},
        {"Нет", [](TOKBottomDlg &d) { d.findChild<QPushButton *>("CancelBtn")->click(); }, false},
        {"Esc", [](TOKBottomDlg &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"closed by its frame", [](TOKBottomDlg &d) { d.close(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as if no request had ever been made: no stamp, no request file, fresh
        // request state, Button1 enabled and Label5 hidden.
        QFile::remove("temp/dateflag.dt");
        QFile::remove("loadtrz.pos");
        ReportRequest() = TReportRequest{};
        form_->Button1->setEnabled(true);
        form_->Label5->hide();

        // Allows one second of slack, and the lower bound below also drops milliseconds, so a
        // stamp kept to whole seconds still passes. For example, a click at 10:00:05.734 gives a
        // bound of 10:00:04.000.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto seen = answerWhenAsked(c.answer);
        // The click returns only after the answer, so every expectation below sees the final
        // state.
        form_->Button1->click();
        EXPECT_TRUE(seen->shown);
        EXPECT_FALSE(seen->button1Enabled) << "Button1 is disabled while the window asks";
        EXPECT_FALSE(windows_->confirm.isVisible());
        EXPECT_TRUE(ReportRequest().answerGiven);
        EXPECT_EQ(sent(), c.sends);
        // After a send, Button1 stays disabled, Label5 shows and Timer4 runs. After a refusal, all
        // three return to their idle state.
        EXPECT_EQ(form_->Button1->isEnabled(), !c.sends);
        EXPECT_EQ(!form_->Label5->isHidden(), c.sends);
        EXPECT_EQ(form_->Timer4->isActive(), c.sends);
        // The file holds the time of this attempt, sent or not.
        EXPECT_GE(storedStamp(), before.addMSecs(-before.time().msec()));
        EXPECT_LE(storedStamp(), QDateTime::currentDateTime());
        // Stopping Timer4 keeps its five-minute interval from firing during a later case.
        form_->Timer4->stop();
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

TEST_F(Requests, SentRequestShowsTheWaitingNoticeThenTheRestartNotice)
{
    // A stamp one day old is past the 12-hour limit, so the menu command sends without asking.
    writeStamp(QDateTime::currentDateTime().addDays(-1));
    // The existing content proves the request file is truncated rather than appended to.
    dbftest::writeAll("loadtrz.pos", "not yet taken");
    form_->N10->trigger(); // 12 hours or more: no question
    EXPECT_FALSE(ReportRequest().answerGiven);
    EXPECT_TRUE(sent());
    EXPECT_EQ(QFileInfo("loadtrz.pos").size(), 0) << "an earlier request file is truncated";
    EXPECT_LE(qAbs(storedStamp().secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_FALSE(form_->Button1->isEnabled());
    EXPECT_FALSE(form_->Label5->isHidden());
    EXPECT_EQ(form_->Label5->text(), "Отправлен запрос на кассы. Ждите 5 минут...");
    EXPECT_EQ(form_->Label5->font().pointSize(), 12);
    EXPECT_TRUE(form_->Timer4->isActive());
    // 300000 ms is the five minutes that the notice asks the user to wait.
    EXPECT_EQ(form_->Timer4->interval(), 300000);

    // Calls the timer handler directly instead of waiting five minutes.
    form_->Timer4Timer();
    EXPECT_FALSE(form_->Timer4->isActive());
    EXPECT_EQ(form_->Label5->text(), "Чтобы запросить следующий отчет, перезапустите программу.");
    EXPECT_EQ(form_->Label5->font().pointSize(), 8);
    EXPECT_EQ(form_->Label5->accessibleName(), form_->Label5->text());
    EXPECT_FALSE(form_->Button1->isEnabled()) << "stays disabled for the rest of the run";

    // Within 12 hours only the menu asks again, and enables Button1 once answered.
    QFile::remove("loadtrz.pos");
    // The stamp written by the send above is only seconds old, so the menu now asks. Refusing
    // through CancelBtnClick sends nothing.
    const auto seen = answerWhenAsked([](TOKBottomDlg &d) { d.CancelBtnClick(); });
    form_->N10->trigger();
    EXPECT_TRUE(seen->shown);
    EXPECT_FALSE(sent());
    EXPECT_TRUE(form_->Button1->isEnabled());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

TEST_F(Requests, UnreadableStampIsReportedAndTheWindowAsks)
{
    // Each way of making the stamp unreadable must give exactly one message, still show the window
    // and, after "Да", send.
    const struct {
        const char *name;
        std::function<void()> prepare;
        bool stampWritten; // the answer "Да" leaves a good stamp behind
    } cases[] = {
        {"garbage", [] { dbftest::writeAll("temp/dateflag.dt", "вчера\r\n"); }, true},
        {"empty file", [] { dbftest::writeAll("temp/dateflag.dt", ""); }, true},
        {"no temp folder", [] { QDir("temp").removeRecursively(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // temp is recreated first because the "no temp folder" case removes it; prepare may then
        // remove it again.
        QDir().mkdir("temp");
        QFile::remove("loadtrz.pos");
        ReportRequest() = TReportRequest{};
        messages_.clear();
        c.prepare();
        const auto seen = answerWhenAsked([](TOKBottomDlg &d) { d.OKBtnClick(); });
        form_->Button1->setEnabled(true);
        form_->Button1->click();
        // The message names the file with a backslash.
        EXPECT_EQ(messages_, QStringList{"Не удалось прочитать время последнего запроса отчета из файла temp\\dateflag.dt."});
        EXPECT_TRUE(seen->shown);
        EXPECT_TRUE(sent());
        // Without a temp folder the request still goes out, but no stamp can be written.
        EXPECT_EQ(QFile::exists("temp/dateflag.dt"), c.stampWritten);
        if (c.stampWritten) {
            EXPECT_LE(qAbs(storedStamp().secsTo(QDateTime::currentDateTime())), 2);
        }
        form_->Timer4->stop();
    }
}

TEST_F(Requests, RequestFileThatCannotBeCreatedIsReported)
{
    // At two days old no question is asked, so the failure can only come from the request file
    // itself.
    writeStamp(QDateTime::currentDateTime().addDays(-2));
    QDir().mkdir("loadtrz.pos"); // the name is taken by a folder
    form_->Button1->click();
    EXPECT_EQ(messages_, QStringList{"Нет доступа к диску!"});
    // After the failure nothing stays in the sent state: Button1 is enabled, there is no notice
    // and no timer.
    EXPECT_TRUE(form_->Button1->isEnabled());
    EXPECT_TRUE(form_->Label5->isHidden());
    EXPECT_FALSE(form_->Timer4->isActive());
}

TEST_F(Requests, ASecondRequestWhileOneWaitsOnlyBringsTheWindowBack)
{
    // This runs while the first request is still waiting. Triggering N10 here must neither send
    // nor hide the window; only the OK answer afterwards sends, and only once.
    const auto seen = answerWhenAsked([this](TOKBottomDlg &d) {
        form_->N10->trigger(); // the menu stays usable meanwhile
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(sent());
        d.OKBtnClick();
    });
    form_->Button1->click();
    EXPECT_TRUE(seen->shown);
    EXPECT_TRUE(sent());
    // Waiting() is false once the answer is given, so no wait is left pending.
    EXPECT_FALSE(windows_->confirm.Waiting());
}

TEST_F(Requests, WaitEndsWhenTheProgramCloses)
{
    const struct {
        const char *name;
        std::function<void(TForm1 &)> close;
    } cases[] = {
        {"main window closed", [](TForm1 &f) { f.close(); }},
        {"application asked to quit", [](TForm1 &) { QCoreApplication::quit(); }},
        {"application asked to exit", [](TForm1 &) { QCoreApplication::exit(0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::qWait(20); // what the previous case left pending (its main window asks to quit)
        // Each case gets a new main window, because closing or quitting in the previous case ended
        // the old one.
        form_.reset();
        form_ = std::make_unique<TForm1>();
        form_->SetWindows(windows_->typed);
        form_->show();
        ReportRequest() = TReportRequest{};
        bool returned = false;
        // The close step runs 50 ms after the window appears, so it happens inside the request's
        // wait rather than before it starts.
        const auto seen = answerWhenAsked([&](TOKBottomDlg &) { QTimer::singleShot(50, [&] { c.close(*form_); }); });
        // The click is posted so that it runs inside the exec below; quit and exit then have a
        // running loop to end.
        QTimer::singleShot(0, [&] {
            form_->Button1->click();
            returned = true;
        });
        QTimer guard;
        guard.setSingleShot(true);
        // If the wait never ends, the guard ends exec with code 1 after ten seconds. This fails
        // the exit-code check instead of hanging the run.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QElapsedTimer t;
        t.start();
        // Exit code 0 means the case's own close ended the loop, not the guard.
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(seen->shown);
        EXPECT_TRUE(returned) << "the command returned";
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_FALSE(windows_->confirm.isVisible());
        // approved stays false, and no request file is written.
        EXPECT_FALSE(ReportRequest().approved) << "counts as Нет";
        EXPECT_FALSE(sent());
    }
}

// ---- Stock balances and documents from the central database ------------------------

TEST_F(Requests, CentralRequestsWriteTheirFileShowTwoMessagesAndDisableTheirItem)
{
    // Each menu item writes its own empty request file and reports two messages.
    const struct {
        QAction *item;
        const char *file;
        QStringList messages;
    } cases[] = {
        {form_->N30, "getinvent.f",
         {"Запрос отправлен! Подключитесь к интернету для получения остатков.",
          "Архив с остатками будет помещен в C:\\Инвентаризация_Бурмалька\\"}},
        {form_->N31, "getdoc.f",
         {"Запрос отправлен! Подключитесь к интернету для получения документов.",
          "Документы будут помещены в C:\\Инвентаризация_Бурмалька\\"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // A file that cannot be created: the item stays enabled for another try.
        QDir().mkdir(c.file);
        messages_.clear();
        c.item->trigger();
        EXPECT_EQ(messages_, QStringList{"Нет доступа к диску!"});
        EXPECT_TRUE(c.item->isEnabled());
        // Removing the blocking folder lets the same item be triggered again.
        QDir().rmdir(c.file);

        messages_.clear();
        // The second trigger succeeds: both messages appear in order, the file exists and is
        // empty, and the item is disabled.
        c.item->trigger();
        EXPECT_EQ(messages_, c.messages);
        EXPECT_TRUE(QFile::exists(c.file));
        EXPECT_EQ(QFileInfo(c.file).size(), 0);
        EXPECT_FALSE(c.item->isEnabled());
    }
}

// ---- Windows the menu opens ---------------------------------------------------------

TEST_F(Requests, PeriodAndFullUnloadOpenWithTheirButtonEnabled)
{
    const struct {
        QAction *item;
        TUnloadRequestForm *window;
    } cases[] = {{form_->N11, &windows_->period}, {form_->N12, &windows_->full}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        // Button1 is disabled first, so the check after opening proves the menu command re-enables
        // it.
        c.window->Button1->setEnabled(false);
        c.item->trigger();
        EXPECT_TRUE(c.window->isVisible());
        EXPECT_TRUE(c.window->findChild<QPushButton *>("Button1")->isEnabled());
        c.window->hide();
    }
}

// Reuses the Requests setup and looks up the document request window's controls by object name. A
// missing control aborts the test in SetUp.
class DocumentWindow : public Requests {
protected:
    void SetUp() override
    {
        Requests::SetUp();
        w = &windows_->documents;
        list = w->findChild<QListWidget *>("ListBox1");
        number = w->findChild<QLineEdit *>("LabeledEdit1");
        type = w->findChild<QComboBox *>("ComboBox1");
        date = w->findChild<QDateEdit *>("DateTimePicker1");
        add = w->findChild<QPushButton *>("Button1");
        request = w->findChild<QPushButton *>("Button3");
        cancel = w->findChild<QPushButton *>("Button2");
        ASSERT_TRUE(list && number && type && date && add && request && cancel);
    }
    // Fills the number, type index and date, then presses the add button, so each call is one
    // attempt to add a row.
    void addDocument(const QString &n, int typeIndex, const QDate &d)
    {
        number->setText(n);
        type->setCurrentIndex(typeIndex);
        date->setDate(d);
        add->click();
    }
    TForm16 *w = nullptr;
    QListWidget *list = nullptr;
    QLineEdit *number = nullptr;
    QComboBox *type = nullptr;
    QDateEdit *date = nullptr;
    QPushButton *add = nullptr, *request = nullptr, *cancel = nullptr;
};

TEST_F(DocumentWindow, OpensEmptyWithTwoTypesEveryTime)
{
    EXPECT_EQ(w->windowTitle(), "Запрос полной версии документов");
    EXPECT_EQ(w->findChild<QLabel *>("Label1")->text(), "Запрос документов:");
    EXPECT_EQ(number->accessibleName(), "Номер документа:");
    EXPECT_EQ(type->accessibleName(), "Тип документа:");
    EXPECT_EQ(date->accessibleName(), "Дата документа:");
    EXPECT_EQ(add->text(), "Добавить в список");
    EXPECT_EQ(request->text(), "Запросить документы");
    EXPECT_EQ(cancel->text(), "Отмена");
    // The window is opened twice. The first round leaves one listed row and filled fields, so the
    // second opening shows the window clears them and does not add the two types again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form_->N32->trigger();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(type->count(), 2) << "reopening adds no second pair";
        EXPECT_EQ(type->itemText(0), "ПеремещениеТоваров");
        EXPECT_EQ(type->itemText(1), "ВводИзлишковТоваров");
        // An index of -1 means no type is selected, so the placeholder text shows.
        EXPECT_EQ(type->currentIndex(), -1);
        EXPECT_EQ(type->placeholderText(), "Выбирите тип документа");
        EXPECT_EQ(date->date(), QDate::currentDate());
        EXPECT_EQ(list->count(), 0);
        EXPECT_TRUE(number->text().isEmpty());
        // leave something behind for the second opening to clear
        addDocument("5", 0, QDate(2009, 1, 2));
        number->setText("6");
        type->setCurrentIndex(1);
        date->setDate(QDate(2009, 1, 3));
    }
    cancel->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

TEST_F(DocumentWindow, AddsCheckedDocumentsAndRequestsThemInOneFile)
{
    form_->N32->trigger();
    // Requesting with an empty list reports ListEmpty, writes no file and keeps the window open.
    request->click();
    EXPECT_EQ(messages_, QStringList{docs::ListEmpty});
    EXPECT_FALSE(QFile::exists("getdoc.lst"));
    EXPECT_TRUE(w->isVisible());

    messages_.clear();
    // The first attempt has a type but no number; the second has a number but no type. Each gives
    // one message and nothing is added.
    addDocument("", 0, QDate(2009, 3, 5));
    number->setText("17");
    type->setCurrentIndex(-1);
    add->click();
    EXPECT_EQ(messages_, (QStringList{docs::NumberMissing, docs::TypeMissing}));
    EXPECT_EQ(list->count(), 0);

    messages_.clear();
    // " 17 " is listed as "17", so the third call, with the same number, type and date, is
    // rejected as already listed.
    addDocument(" 17 ", 0, QDate(2009, 3, 5));
    addDocument("ПТ-18", 1, QDate(2009, 2, 28));
    addDocument("17", 0, QDate(2009, 3, 5));
    EXPECT_EQ(messages_, QStringList{docs::AlreadyListed});
    // Each row is the number, the type and the date as dd.MM.yyyy, separated by spaces.
    EXPECT_EQ(items(list), (QStringList{"17 ПеремещениеТоваров 05.03.2009", "ПТ-18 ВводИзлишковТоваров 28.02.2009"}));

    messages_.clear();
    request->click();
    EXPECT_EQ(messages_, QStringList{"Запрос отправлен! Подключитесь к интернету для получения документов."});
    // Each listed document becomes one line of number;type;date ending in CRLF, in list order.
    EXPECT_EQ(dbftest::readAll("getdoc.lst"),
              cp1251("17;ПеремещениеТоваров;05.03.2009\r\nПТ-18;ВводИзлишковТоваров;28.02.2009\r\n"));
    // A successful request clears the list and closes the window.
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(DocumentWindow, ListThatCannotBeWrittenStaysForAnotherTry)
{
    form_->N32->trigger();
    addDocument("17", 0, QDate(2009, 3, 5));
    // A folder with the file's name makes writing the list fail.
    QDir().mkdir("getdoc.lst");
    request->click();
    EXPECT_EQ(messages_, QStringList{"Нет доступа к диску!"});
    // The failed attempt keeps the list and the window for another try.
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(w->isVisible());

    // Once the folder is removed, the same click writes the kept row.
    QDir().rmdir("getdoc.lst");
    messages_.clear();
    request->click();
    EXPECT_EQ(dbftest::readAll("getdoc.lst"), cp1251("17;ПеремещениеТоваров;05.03.2009\r\n"));
}

} // namespace
