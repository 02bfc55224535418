// Dialler-busy test, the four connection commands and the automatic timers' state.
#include "Connection.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace xr::connection;
using xr::supervision::FlagFiles;
using xr::supervision::PollerHint;

namespace {


// Only the exact lower-case names rasc.exe and rasd.exe count. Another letter case, a missing
// extension or a longer name does not.
TEST(DialerBusy, ExactNamesOfDialAndHangUpPrograms)
{
    const struct {
        QStringList processes;
        bool busy;
    } cases[] = {
        {{}, false},
        {{"bash", "roraveza.exe"}, false},
        {{"rasc.exe"}, true},
        {{"init", "rasd.exe"}, true},
        {{"RASC.EXE", "Rasd.exe"}, false},
        {{"rasc", "rasd.exe.bak", "xrasc.exe"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.processes.join(',').toStdString());
        EXPECT_EQ(DialerBusy(c.processes), c.busy);
    }
}

// ---- Commands -----------------------------------------------------------------

const QStringList Busy = {"Работа с подключениями еще не закончена.", "Попробуйте позднее.."};
// Appended after the start line when starting rasc.exe fails.
const QStringList Err666 = {"Ошибка: 666 :** Не могу найти rasc.exe! ***",
                            "Попробуйте подключиться через значек MTS на рабочем столе.",
                            "Сообщите об этой проблеме Системному Администратору."};
// Appended after the start line when starting rasd.exe fails.
const QStringList Err777 = {"Ошибка: 777 :** Не могу найти rasd.exe! ***",
                            "Попробуйте просто отключить телефон (модем) от компьютера.",
                            "В появившемся окне об ошибке нажмите \"Отмена\"",
                            "Сообщите об этой проблеме Системному Администратору."};
const QString Stars = "*********************";
const QStringList AutoDial = {Stars, "Программе необходимо подключиться к интернету.",
                              "Пробую подключиться автоматически.."};
const QStringList AutoHangUp = {Stars, "Подключение к Интернету пока не требуется.",
                                "Пробую отключиться автоматически..."};

using Command = QStringList (*)(const QStringList &, const StartProgram &);

// One command run: the running process names, whether starting a program succeeds, and the
// expected log lines and started programs.
struct CommandCase {
    const char *name;
    Command command;
    QStringList processes;
    bool startSucceeds;
    QStringList lines;
    QStringList started;
};

TEST(ConnectionCommands, LogLinesAndStartedPrograms)
{
    const QStringList none = {"bash"};
    // A manual command answers Busy while the dialler is busy and starts nothing. An automatic
    // command then returns no lines at all.
    const CommandCase cases[] = {
        {"connect", Connect, none, true, {"Пробую подключиться..."}, {"rasc.exe"}},
        {"connect, rasc.exe missing", Connect, none, false, QStringList{"Пробую подключиться..."} + Err666, {"rasc.exe"}},
        {"connect while rasd.exe runs", Connect, {"rasd.exe"}, true, Busy, {}},
        {"disconnect", Disconnect, none, true, {"Пробую отключиться..."}, {"rasd.exe"}},
        {"disconnect, rasd.exe missing", Disconnect, none, false, QStringList{"Пробую отключиться..."} + Err777, {"rasd.exe"}},
        {"disconnect while rasc.exe runs", Disconnect, {"rasc.exe"}, true, Busy, {}},
        {"automatic connection", AutoConnect, none, true, AutoDial, {"rasc.exe"}},
        {"automatic connection, rasc.exe missing", AutoConnect, none, false, AutoDial + Err666, {"rasc.exe"}},
        {"automatic connection, busy: silent", AutoConnect, {"rasc.exe"}, true, {}, {}},
        {"automatic disconnection", AutoDisconnect, none, true, AutoHangUp, {"rasd.exe"}},
        {"automatic disconnection, rasd.exe missing", AutoDisconnect, none, false, AutoHangUp + Err777, {"rasd.exe"}},
        {"automatic disconnection, busy: silent", AutoDisconnect, {"rasd.exe"}, true, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList started;
        // The stub records each program the command asks to start and returns the case's success
        // flag instead of launching anything.
        const QStringList lines = c.command(c.processes, [&](const QString &cmd) {
            started << cmd;
            return c.startSucceeds;
        });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(started, c.started);
    }
    EXPECT_EQ(Stars.size(), 21);
}

// ---- Timer state ------------------------------------------------------------

// One poller tick against the timer model.
struct Console {
    ConnectionTimers timers;
    // Computes a hint from the flag files and connection state, with the unread and unsent counts
    // supplied through lambdas. It then applies the hint's action to the timers and returns the
    // hint so tests can check the chosen row.
    xr::supervision::Hint tick(const FlagFiles &flags, bool connected, int unread = 0, int unsent = 0)
    {
        auto h = PollerHint(flags, connected, [=] { return unread; }, [=] { return unsent; });
        timers.Apply(h.action, connected);
        return h;
    }
};

TEST(ConnectionTimersModel, DesignState)
{
    // Before any tick both timers are stopped: connecttimer at 30 seconds and DisconnectT at 5
    // minutes.
    ConnectionTimers t;
    EXPECT_FALSE(t.connecttimer.running);
    EXPECT_EQ(t.connecttimer.interval, 30000);
    EXPECT_FALSE(t.DisconnectT.running);
    EXPECT_EQ(t.DisconnectT.interval, 300000);
}

TEST(ConnectionTimersModel, RequestDialHeldBackIdleReleaseRequestAgain)
{
    Console c;
    const FlagFiles none;
    // Unsent mail while offline: the dial-up is requested for one second later.
    EXPECT_EQ(c.tick(none, false, 0, 2).row, 11);
    EXPECT_TRUE(c.timers.connecttimer.running);
    EXPECT_EQ(c.timers.connecttimer.interval, 1000);

    // A second request before it fires changes nothing (the countdown is not restarted).
    const int starts = c.timers.connecttimer.starts;
    c.tick(none, false, 0, 2);
    EXPECT_EQ(c.timers.connecttimer.starts, starts);

    // The tick dials and holds further requests back.
    c.timers.AutoConnectTick();
    EXPECT_FALSE(c.timers.connecttimer.running);
    EXPECT_EQ(c.timers.connecttimer.interval, 600000);

    // Unsent mail and an update while offline: held back, no second dial-up.
    c.tick(none, false, 0, 2);
    // Row 2 is an update flag file; row 10 below is unread mail. Neither ends the hold.
    EXPECT_EQ(c.tick(FlagFiles{.update = true}, false).row, 2);
    c.tick(FlagFiles{.receipts = true}, false);
    EXPECT_FALSE(c.timers.connecttimer.running);
    EXPECT_EQ(c.timers.connecttimer.interval, 600000);

    // Unread mail does not release the hold either.
    EXPECT_EQ(c.tick(none, false, 1, 0).row, 10);
    EXPECT_EQ(c.timers.connecttimer.interval, 600000);

    // An idle tick releases it without starting it.
    EXPECT_EQ(c.tick(none, false).row, 12);
    EXPECT_FALSE(c.timers.connecttimer.running);
    EXPECT_EQ(c.timers.connecttimer.interval, 5000);
    EXPECT_FALSE(c.timers.DisconnectT.running); // offline: no hang-up countdown

    // The next reason to go online requests a dial-up again.
    c.tick(none, false, 0, 1);
    EXPECT_TRUE(c.timers.connecttimer.running);
    EXPECT_EQ(c.timers.connecttimer.interval, 1000);
}

TEST(ConnectionTimersModel, IdleWhileConnectedStartsFortyMinutesOnce)
{
    Console c;
    const FlagFiles none;
    // An idle tick while connected starts the hang-up countdown at 2400000 ms, forty minutes.
    c.tick(none, true);
    EXPECT_TRUE(c.timers.DisconnectT.running);
    EXPECT_EQ(c.timers.DisconnectT.interval, 2400000);
    EXPECT_EQ(c.timers.DisconnectT.starts, 1);
    for (int i = 0; i < 5; ++i)
        c.tick(none, true);
    EXPECT_TRUE(c.timers.DisconnectT.running);
    EXPECT_EQ(c.timers.DisconnectT.starts, 1) << "later idle ticks must not restart the countdown";

    // Unread mail leaves the countdown alone.
    c.tick(none, true, 4, 0);
    EXPECT_EQ(c.timers.DisconnectT.starts, 1);
    EXPECT_TRUE(c.timers.DisconnectT.running);

    // The hang-up fires once and stays stopped, interval kept, until an idle tick.
    c.timers.AutoDisconnectTick();
    EXPECT_FALSE(c.timers.DisconnectT.running);
    EXPECT_EQ(c.timers.DisconnectT.interval, 2400000);
    c.tick(none, true);
    EXPECT_TRUE(c.timers.DisconnectT.running);
    EXPECT_EQ(c.timers.DisconnectT.starts, 2);
}

TEST(ConnectionTimersModel, TransfersAndRequestsStopTheHangUp)
{
    const struct {
        const char *name;
        FlagFiles flags;
        bool connected;
        int unsent;
        bool held; // connecttimer at 600000 before the tick
        bool stopsHangUp;
    } cases[] = {
        {"update downloading", {.update = true}, true, 0, false, true},
        {"mail downloading", {.mail = true}, true, 0, false, true},
        {"documents downloading", {.documents = true}, true, 0, false, true},
        {"unsent mail requests a dial-up", {}, true, 3, false, true},
        {"unsent mail, request held back", {}, true, 3, true, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        // This idle tick starts the forty-minute hang-up before the tested tick.
        c.tick({}, true); // hang-up countdown running
        // Puts connecttimer at 600000, the held state, before the tested tick.
        if (k.held)
            c.timers.AutoConnectTick();
        c.tick(k.flags, k.connected, 0, k.unsent);
        // A transfer or a dial request stops the hang-up and resets it to 300000. A held request
        // changes neither.
        EXPECT_EQ(!c.timers.DisconnectT.running, k.stopsHangUp);
        EXPECT_EQ(c.timers.DisconnectT.interval, k.stopsHangUp ? 300000 : 2400000);
    }
}

TEST(ConnectionTimersModel, IdleOnAPendingRequestKeepsItRunningWithFiveSeconds)
{
    Console c;
    // Leaves a request pending at 1000 ms. The idle tick then moves it to 5000, and because it is
    // running the new interval restarts it.
    c.tick({}, false, 0, 1);
    const int starts = c.timers.connecttimer.starts;
    c.tick({}, false);
    EXPECT_TRUE(c.timers.connecttimer.running);
    EXPECT_EQ(c.timers.connecttimer.interval, 5000);
    EXPECT_EQ(c.timers.connecttimer.starts, starts + 1); // a changed interval restarts it
}

TEST(ApplyTimerState, TouchesOnlyWhatDiffers)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    // The state holds running, interval and starts. Here the stopped QTimer is started at forty
    // minutes.
    ApplyTimerState({true, 2400000, 1}, timer);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 2400000);

    // The same running state again keeps the countdown going.
    QThread::msleep(50);
    // After 50 ms asleep, the same state must not restart the timer, so at least 40 ms of the
    // countdown are gone.
    ApplyTimerState({true, 2400000, 1}, timer);
    EXPECT_LE(timer.remainingTime(), 2400000 - 40);

    ApplyTimerState({false, 300000, 1}, timer);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 300000);

    // The stopped timer starts again with the new interval.
    ApplyTimerState({true, 1000, 2}, timer);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);

    QTimer other;
    ConnectionTimers t;
    t.AutoConnectTick();
    // ApplyTo sets the first timer from connecttimer and the second from DisconnectT. After
    // AutoConnectTick these are stopped at 600000 and stopped at 300000.
    t.ApplyTo(timer, other);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 600000);
    EXPECT_FALSE(other.isActive());
    EXPECT_EQ(other.interval(), 300000);
}

} // namespace
