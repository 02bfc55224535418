// The real main window, driven by element name under the offscreen platform, in a
// temporary store folder with stand-in programs.
#include "DBF.h"
#include "Gvar.h"
#include "MonitorState.h"
#include "ShowMessage.h"
#include "StoreFixture.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit7.h"
#include "dialog2.h"
#include "RevenueChart.h"
#include "kass_book.h"
#include "FormKit.h"
#include "mail.h"
#include "nomencl.h"
#include "passdial.h"
#include "prikazi.h"
#include "sendmail.h"
#include "xrinterface.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Copies the texts of a list widget in row order, so a whole list can be compared with a single
// QStringList equality.
QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Builds the real main window in a fresh temporary folder made current. Every window the form
// opens is supplied by the test, and every message it shows is collected into messages_ through
// the hook.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old current folder is kept for TearDown, because the tests below drop flag files and
        // tables by relative path into the store and the window sees them there.
        oldCwd_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        // The startup folder is a second temporary folder, given through the environment and kept
        // apart from the store.
        qputenv("XR_STARTUP_DIR", startup_.path().toLocal8Bit());
        // The store's subfolders are created before the form is built, so later tests can write
        // into base/, temp/ and update/ directly.
        for (const char *d : {"base", "temp", "update", "mail"})
            QDir().mkdir(QLatin1String(d));
        SetShowMessageHook([this](const QString &m) { messages_ << m; });
        // These are process-wide values reached through accessor functions, so they are reset
        // here; otherwise one test's administrator mode, internet state or sweep flag would carry
        // into the next.
        AdminMode() = false;
        MonitorState().SetInternetState(kInternetNotConnected);
        MonitorState().SetSweepComplete(false);
        // The windows are created before the form and handed to it. TearDown destroys the form
        // first, so the form never outlives a window it points to.
        windows_ = std::make_unique<Windows>();
        form_ = std::make_unique<TForm1>();
        form_->SetWindows(windows_->typed);
        messages_.clear(); // the about window's own message: no about.txt in this store
    }
    void TearDown() override
    {
        form_.reset();
        windows_.reset();
        for (auto &p : running_) {
            p->kill();
            p->waitForFinished(2000);
        }
        // An empty hook detaches the lambda, which captures this fixture and would dangle after
        // it.
        SetShowMessageHook({});
        QDir::setCurrent(oldCwd_);
    }

    // A stand-in program: records each start in ran_<name>, then lives `seconds`.
    void standIn(const QString &name, int seconds = 0)
    {
        // Writes a shell script under the given name, which the test may end in .exe, with
        // owner-only read, write and execute rights. For example, standIn("rasc.exe") appends
        // "started" to ran_rasc.exe and exits at once, because the default sleep is 0 seconds.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho started >> ran_%1\nsleep %2\n").arg(name).arg(seconds).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Counts the start records as newline-ended lines of ran_<name>. A missing file means zero
    // starts.
    int starts(const QString &name) const
    {
        QFile f(QStringLiteral("ran_") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }
    bool waitStarts(const QString &name, int n, int ms = 3000) const
    {
        // Polls every 20 ms for up to ms milliseconds, because the window starts programs without
        // waiting for them. The count is checked once more after the loop, so a start that lands
        // right at the deadline still counts.
        QElapsedTimer t;
        t.start();
        while (starts(name) < n && t.elapsed() < ms)
            QThread::msleep(20);
        return starts(name) >= n;
    }
    // Runs a program under a name of its own for a while (the dialler "busy").
    void keepRunning(const QString &name)
    {
        standIn(name, 30);
        auto p = std::make_unique<QProcess>();
        p->start(QDir::current().filePath(name), {});
        ASSERT_TRUE(p->waitForStarted());
        QThread::msleep(100);
        running_.push_back(std::move(p));
    }
    // The caller chooses the index of the flag field and one flag per record. In these tests
    // mail_down uses field 4 and mail_up uses field 3.
    void mailTable(const QString &name, int flagField, const QStringList &flags)
    {
        WriteFlagTable(name, flagField, flags);
    }
    // Creates the file, or truncates it if it exists. Only its existence matters to the pollers'
    // flag-file checks.
    void touch(const QString &name)
    {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
    }
    // Returns the hint label's text colour as #rrggbb: #008000 when idle and #ff0000 for unread
    // mail in the tests below.
    QString hintColour() const { return form_->p1->palette().color(QPalette::WindowText).name(); }

    QTemporaryDir store_, startup_;
    QString oldCwd_;
    QStringList messages_;
    // The windows the main window drives, as the program entry hands them over.
    struct Windows {
        TForm2 about;
        TForm3 reports;
        TForm4 receipts;
        TForm7 help;
        TPasswordDlg password;
        TForm8 catalogue;
        TExportDialog exportDialog;
        TForm10 orders;
        TForm12 mailbox;
        TForm14 composer;
        TForm15 cashBook;
        TRevenueChart revenue;
        TAppWindows typed{.Form2 = &about, .Form3 = &reports, .Form4 = &receipts, .Form7 = &help,
                          .PasswordDlg = &password, .Form8 = &catalogue, .ExportDialog = &exportDialog,
                          .Form10 = &orders, .Form12 = &mailbox, .Form14 = &composer, .Form15 = &cashBook,
                          .RevenueChart = &revenue};
    };
    // Both are held by pointer, so SetUp can build them once the folder and hooks are ready and
    // TearDown can destroy them in a chosen order.
    std::unique_ptr<Windows> windows_;
    std::unique_ptr<TForm1> form_;
    // Processes started by keepRunning; each one is killed in TearDown.
    std::vector<std::unique_ptr<QProcess>> running_;
};

} // namespace

// Each button's accessible name must equal its caption, and each list carries its title as its
// accessible name.
TEST_F(MainWindow, ElementsCaptionsAndAccessibleNames)
{
    struct Case {
        const char *name, *caption;
    } buttons[] = {{"BConnect", "Подключиться"},
                   {"BDisconnect", "Отключиться"},
                   {"Button1", "Получить Отчет с Касс"},
                   {"btn1", "Выход"}};
    for (const auto &c : buttons) {
        // findChild looks the element up by object name. ASSERT_NE stops at the first missing
        // element, because the lines after it would dereference null.
        auto *b = form_->findChild<QPushButton *>(QLatin1String(c.name));
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(c.caption));
    }
    struct ListCase {
        const char *name, *title;
    } lists[] = {{"lbLog", "Авто-подключение к Интернету:"}, {"ListBox1", "Состояние касс:"},
                 {"ListBox2", "Общий лог событий:"},         {"ListBox3", "Состояние системы:"},
                 {"ListBox4", "Входящие поступления:"},      {"ListBox5", "Исходящие отчеты:"}};
    for (const auto &c : lists) {
        auto *l = form_->findChild<QListWidget *>(QLatin1String(c.name));
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(l->accessibleName(), QString::fromUtf8(c.title));
    }
    // At start the hint label shows the idle text in green, and the wait label already holds its
    // text but is hidden.
    EXPECT_EQ(form_->p1->text(), QStringLiteral("В данный момент подсказок нет."));
    EXPECT_EQ(hintColour(), QStringLiteral("#008000"));
    EXPECT_EQ(form_->GroupBox5->title(), QStringLiteral("Строка состояния. В этой строке отображаются подсказки."));
    EXPECT_TRUE(form_->Label5->isHidden());
    EXPECT_EQ(form_->Label5->text(), QStringLiteral("Ждите..."));
    EXPECT_EQ(form_->minimumSize(), QSize(855, 623));
    EXPECT_TRUE(form_->windowTitle().startsWith(QStringLiteral("XR Report Interface v.")));
}

// At start only Timer1 and tmrtermtimer run; the others are started later. The intervals are in
// milliseconds, so 30000 is 30 s and 300000 is 5 min.
TEST_F(MainWindow, TimersAtStart)
{
    struct Case {
        const char *name;
        int interval;
        bool running;
    } cases[] = {{"Timer1", 1000, true},        {"tmrtermtimer", 1000, true},   {"Timer3", 1000, false},
                 {"ptimer", 1000, false},       {"connecttimer", 30000, false}, {"DisconnectT", 300000, false},
                 {"Timer4", 300000, false}};
    for (const auto &c : cases) {
        auto *t = form_->findChild<QTimer *>(QLatin1String(c.name));
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->interval(), c.interval) << c.name;
        EXPECT_EQ(t->isActive(), c.running) << c.name;
    }
}

TEST_F(MainWindow, TimersArePreciseSoLongIntervalsKeepTheirTime)
{
    // Coarse timers may fire up to 5 % off: two minutes on the 40-minute hang-up.
    const QList<QTimer *> timers = form_->findChildren<QTimer *>();
    // Requiring at least the seven timers checked in TimersAtStart keeps the loop from passing on
    // an empty list.
    ASSERT_GE(timers.size(), 7);
    for (const QTimer *t : timers)
        EXPECT_EQ(t->timerType(), Qt::PreciseTimer) << t->objectName().toStdString();
}

// Items are found by object name, and an empty QKeySequence means the item has no shortcut. N8 and
// N7 share a caption, so only their names tell them apart.
TEST_F(MainWindow, MenuShortcuts)
{
    struct Case {
        const char *name, *caption;
        QKeySequence key;
    } cases[] = {
        {"N1", "Выход", {}},
        {"N22", "Просмотр", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"N8", "Статистика", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"N7", "Статистика", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"N15", "Подключиться", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {"N16", "Отключиться", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)},
        {"N13", "Помощь", QKeySequence(Qt::Key_F1)},
        {"N6", "Версия сборки", QKeySequence(Qt::Key_F12)},
        {"N5", "О программе", {}},
        {"N26", "Посмотреть почту", {}},
        {"N29", "Кассовая книга", {}},
        {"NRevenue", "Выручка по кассам", {}},
    };
    for (const auto &c : cases) {
        auto *a = form_->findChild<QAction *>(QLatin1String(c.name));
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->shortcut(), c.key) << c.name;
    }
}

TEST_F(MainWindow, RevenueChartComesAfterTheDescribedReportEntries)
{
    // N7 is itself an entry of the reports menu, so the first object it is attached to is taken as
    // that menu. An empty list yields null, which the assertion catches.
    QMenu *reports = form_->N7->associatedObjects().isEmpty() ? nullptr
                                                               : qobject_cast<QMenu *>(form_->N7->associatedObjects().first());
    ASSERT_NE(reports, nullptr);
    QStringList texts;
    for (QAction *a : reports->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Статистика", "Отправить запрос", "Выручка по кассам"}));
    // The revenue chart item must be the last entry, placed after the two existing entries.
    EXPECT_EQ(reports->actions().last(), form_->NRevenue);
}

// Three triggers give three messages. Without version.txt the version is reported as not
// installed. An empty file gives an empty version. A file with content shows only its first line,
// without the CR LF.
TEST_F(MainWindow, BuildVersionMessage)
{
    form_->N6->trigger();
    QFile f(QStringLiteral("version.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    form_->N6->trigger();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("2.4.17 \xEE\xF2 05.12.2006\r\nsecond line\r\n"); // "от" in 1251
    f.close();
    form_->N6->trigger();
    EXPECT_EQ(messages_, (QStringList{QStringLiteral("Версия сборки: Не установлена"),
                                      QStringLiteral("Версия сборки: "),
                                      QStringLiteral("Версия сборки: 2.4.17 от 05.12.2006")}));
}

TEST_F(MainWindow, ServiceMenuFollowsAdministratorMode)
{
    // states() refreshes the service menu through N17Click, then reads the enabled flags of N20,
    // N23, N19 and N18, in that order.
    auto states = [this] {
        form_->N17Click();
        return std::vector<bool>{form_->N20->isEnabled(), form_->N23->isEnabled(), form_->N19->isEnabled(),
                                 form_->N18->isEnabled()};
    };
    // Outside administrator mode only N18 is on. In that mode N23 and N19 are on and N18 is off,
    // while N20 stays off in both. Triggering N19 leaves the mode.
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, true}));
    AdminMode() = true;
    EXPECT_EQ(states(), (std::vector<bool>{false, true, true, false}));
    form_->N19->trigger();
    EXPECT_FALSE(AdminMode());
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(MainWindow, MenuItemsOpenTheirWindows)
{
    // Each window is hidden before its item is triggered, so being visible afterwards proves the
    // item showed it. Items that load data start a timer in their window, and that timer is
    // stopped at once so no tick runs later in the test.
    const struct {
        QAction *item;
        QWidget *window;
        const char *timer; // the loading timer the item starts, if any
    } cases[] = {
        {form_->N5, &windows_->about, nullptr},         {form_->N13, &windows_->help, nullptr},
        {form_->N18, &windows_->password, nullptr},     {form_->N27, &windows_->composer, nullptr},
        {form_->N7, &windows_->reports, "Timer2"},      {form_->N8, &windows_->receipts, "Timer1"},
        {form_->N22, &windows_->catalogue, "Timer1"},   {form_->N24, &windows_->orders, "Timer1"},
        {form_->N26, &windows_->mailbox, "Timer1"},     {form_->N29, &windows_->cashBook, "Timer1"},
        {form_->NRevenue, &windows_->revenue, "Timer1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        c.window->hide();
        c.item->trigger();
        EXPECT_TRUE(c.window->isVisible());
        if (c.timer) {
            auto *t = c.window->findChild<QTimer *>(QLatin1String(c.timer));
            ASSERT_NE(t, nullptr);
            t->stop(); // nothing to load in this store
        }
        c.window->hide();
    }
    // N23 is enabled only in administrator mode, so the export dialog is opened after switching
    // the mode on and refreshing the menu.
    AdminMode() = true;
    form_->N17Click();
    form_->N23->trigger();
    EXPECT_TRUE(windows_->exportDialog.isVisible());
}

TEST_F(MainWindow, ScreenReadersReadTheHintItself)
{
    // Reads the name that assistive tools get. For the hint label it must follow the label's
    // current text, not a fixed title.
    auto accessibleName = [](QWidget *w) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
        return i ? i->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(accessibleName(form_->p1), QStringLiteral("В данный момент подсказок нет."));
    // One record flagged "0" in mail_down counts as one unread message. Calling ptimerTimer
    // rereads the table at once instead of waiting for the timer.
    mailTable(QStringLiteral("base/mail_down.dbf"), 4, {QStringLiteral("0")});
    form_->ptimerTimer();
    EXPECT_EQ(accessibleName(form_->p1), QStringLiteral("У Вас имеется 1 непрочитанное сообщениe."));
    EXPECT_EQ(accessibleName(form_->Label5), QStringLiteral("Ждите..."));
}

TEST_F(MainWindow, HintClickOpensMailboxOnlyForMailHints)
{
    // The hint about mail being downloaded concerns mail, yet a click on it leaves the mailbox
    // closed. The second click is a real mouse event, so it also checks that the label is wired to
    // its handler.
    form_->p1->setText(QStringLiteral("Не отключайтесь от интернета! Закачиваются почтовые сообщения!"));
    form_->p1Click();
    EXPECT_FALSE(windows_->mailbox.isVisible());
    form_->p1->setText(QStringLiteral("У Вас имеется 5 неотправленных сообщений."));
    QTest::mouseClick(form_->p1, Qt::LeftButton);
    EXPECT_TRUE(windows_->mailbox.isVisible());
}

TEST_F(MainWindow, SupervisorStartsMissingModulesAndListsRegisters)
{
    if (GetProcessList().contains(QStringLiteral("roraveza.exe")))
        GTEST_SKIP() << "an exchange module runs on this machine already";
    standIn(QStringLiteral("roraveza.exe"));
    // One store with two registers: register 1 is reported reachable and register 2 is not.
    Settings().Mag[1].Name = QStringLiteral("Магазин ХР");
    Settings().Mag[1].FtpDir = QStringLiteral("store1");
    Settings().Mag[1].PosDir[1] = QStringLiteral("127.0.0.1");
    Settings().Mag[1].PosDir[2] = QStringLiteral("127.0.0.2");
    MonitorState().SetPosStatus(1, 1, PosStatusText(QStringLiteral("Магазин ХР"), 1, QStringLiteral("127.0.0.1"), true));
    MonitorState().SetPosStatus(1, 2, PosStatusText(QStringLiteral("Магазин ХР"), 2, QStringLiteral("127.0.0.2"), false));

    // Before a sweep completes the register list stays empty. The system list shows the exchange
    // module off, updates off and no internet, and the supervisor starts the missing exchange
    // module.
    form_->Timer3Timer();
    EXPECT_EQ(items(form_->ListBox3), (QStringList{QStringLiteral("Модуль обмена ВЫКЛЮЧЕН!"),
                                                   QStringLiteral("Модуль обновлений ВЫКЛЮЧЕН"),
                                                   QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН")}));
    EXPECT_TRUE(items(form_->ListBox1).isEmpty()) << "no finished pass yet";
    EXPECT_TRUE(waitStarts(QStringLiteral("roraveza.exe"), 1));
    EXPECT_TRUE(form_->Timer3->isActive());

    // Once the sweep is marked complete, the next pass lists both registers from MonitorState and
    // also writes them to the event log.
    MonitorState().SetSweepComplete(true);
    form_->Timer3Timer();
    EXPECT_EQ(items(form_->ListBox1),
              (QStringList{QStringLiteral("Магазин ХР касса POS1 (127.0.0.1) включена"),
                           QStringLiteral("Магазин ХР касса POS2 (127.0.0.2) НЕ ДОСТУПНА")}));
    EXPECT_TRUE(items(form_->ListBox2).join(QLatin1Char('\n')).contains(QStringLiteral("POS1 (127.0.0.1) включена")));
    // Settings are global, so they are reset to defaults for the tests that follow.
    Settings() = TSettings{};
}

TEST_F(MainWindow, PollerHintsFromFlagFilesAndMail)
{
    // Each later condition replaces the earlier hint. The order is: no news; unread mail, in red
    // with a pointing hand (flags 0, 1, 0 give 2 unread); mail downloading via temp/getmail.txt,
    // with an arrow cursor; updates waiting via update/go.txt.
    form_->ptimerTimer();
    EXPECT_EQ(form_->p1->text(), QStringLiteral("В данный момент подсказок нет."));

    mailTable(QStringLiteral("base/mail_down.dbf"), 4, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")});
    form_->ptimerTimer();
    EXPECT_EQ(form_->p1->text(), QStringLiteral("У Вас имеется 2 непрочитанных сообщения."));
    EXPECT_EQ(hintColour(), QStringLiteral("#ff0000"));
    EXPECT_EQ(form_->p1->cursor().shape(), Qt::PointingHandCursor);

    touch(QStringLiteral("temp/getmail.txt"));
    form_->ptimerTimer();
    EXPECT_EQ(form_->p1->text(), QStringLiteral("Не отключайтесь от интернета! Закачиваются почтовые сообщения!"));
    EXPECT_EQ(form_->p1->cursor().shape(), Qt::ArrowCursor);

    touch(QStringLiteral("update/go.txt"));
    form_->ptimerTimer();
    EXPECT_EQ(form_->p1->text(), QStringLiteral("Подключитесь к Интернету на 20 минут! Имеются обновления!"));
    EXPECT_TRUE(form_->ptimer->isActive());
}

TEST_F(MainWindow, ConnectCommandsLogTheirSteps)
{
    form_->BConnect->click();
    EXPECT_EQ(items(form_->lbLog), (QStringList{QStringLiteral("Пробую подключиться..."),
                                                QStringLiteral("Ошибка: 666 :** Не могу найти rasc.exe! ***"),
                                                QStringLiteral("Попробуйте подключиться через значек MTS на рабочем столе."),
                                                QStringLiteral("Сообщите об этой проблеме Системному Администратору.")}));
    form_->lbLog->clear();
    standIn(QStringLiteral("rasc.exe"));
    form_->N15->trigger();
    EXPECT_EQ(items(form_->lbLog), QStringList{QStringLiteral("Пробую подключиться...")});
    EXPECT_TRUE(waitStarts(QStringLiteral("rasc.exe"), 1));

    form_->lbLog->clear();
    // While rasd.exe runs, connect and disconnect each log the same two busy lines and start
    // nothing, so rasc.exe still has one start.
    keepRunning(QStringLiteral("rasd.exe"));
    form_->BConnect->click();
    form_->N16->trigger();
    const QStringList busy{QStringLiteral("Работа с подключениями еще не закончена."), QStringLiteral("Попробуйте позднее..")};
    EXPECT_EQ(items(form_->lbLog), busy + busy);
    EXPECT_EQ(starts(QStringLiteral("rasc.exe")), 1);
}

TEST_F(MainWindow, AutomaticDialUpOnceForUnsentMail)
{
    standIn(QStringLiteral("rasc.exe"));
    mailTable(QStringLiteral("base/mail_up.dbf"), 3, {QStringLiteral("0")});
    // Unsent mail makes the poll start connecttimer with a one-second interval. Its tick dials
    // once, stops itself and leaves a 600000 ms (10 min) interval.
    form_->ptimerTimer();
    EXPECT_EQ(form_->p1->text(), QStringLiteral("У Вас имеется 1 неотправленное сообщениe."));
    EXPECT_TRUE(form_->connecttimer->isActive());
    EXPECT_EQ(form_->connecttimer->interval(), 1000);

    form_->connecttimerTimer(); // the tick one second later
    EXPECT_FALSE(form_->connecttimer->isActive());
    EXPECT_EQ(form_->connecttimer->interval(), 600000);
    EXPECT_EQ(items(form_->lbLog), (QStringList{QStringLiteral("*********************"),
                                                QStringLiteral("Программе необходимо подключиться к интернету."),
                                                QStringLiteral("Пробую подключиться автоматически..")}));
    EXPECT_TRUE(waitStarts(QStringLiteral("rasc.exe"), 1));

    // Later polls keep the timer stopped while mail stays unsent. Once the table is gone, an idle
    // poll sets 5000 ms but still does not start the timer, so rasc.exe ran exactly once.
    form_->ptimerTimer(); // still unsent: held back until an idle tick
    EXPECT_FALSE(form_->connecttimer->isActive());
    QFile::remove(QStringLiteral("base/mail_up.dbf"));
    form_->ptimerTimer(); // idle: released
    EXPECT_EQ(form_->connecttimer->interval(), 5000);
    EXPECT_FALSE(form_->connecttimer->isActive());
    EXPECT_EQ(starts(QStringLiteral("rasc.exe")), 1);
}

TEST_F(MainWindow, IdleWhileConnectedArmsTheHangUpOnce)
{
    MonitorState().SetInternetState(kInternetConnected);
    // Being connected and idle starts DisconnectT at 2400000 ms, which is 40 minutes. A second
    // idle tick 30 ms later must leave the countdown running, so the remaining time is smaller.
    form_->ptimerTimer();
    EXPECT_TRUE(form_->DisconnectT->isActive());
    EXPECT_EQ(form_->DisconnectT->interval(), 2400000);
    const int left = form_->DisconnectT->remainingTime();
    QThread::msleep(30);
    form_->ptimerTimer();
    EXPECT_LT(form_->DisconnectT->remainingTime(), left) << "a later idle tick does not restart the countdown";

    // temp/downloading.txt counts as activity: the hang-up timer stops and its interval returns to
    // the start value of 300000 ms.
    touch(QStringLiteral("temp/downloading.txt"));
    form_->ptimerTimer();
    EXPECT_FALSE(form_->DisconnectT->isActive());
    EXPECT_EQ(form_->DisconnectT->interval(), 300000);
    MonitorState().SetInternetState(kInternetNotConnected);
}

TEST_F(MainWindow, TerminateFileClosesTheWindow)
{
    // tmrtermtimerTimer hides the shown window only once terminate.txt exists in the current
    // folder, and then reports that an end was requested.
    form_->show();
    form_->tmrtermtimerTimer();
    EXPECT_TRUE(form_->isVisible());
    touch(QStringLiteral("terminate.txt"));
    form_->tmrtermtimerTimer();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(form_->EndRequested());
}

