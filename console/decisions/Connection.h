#pragma once
// Internet connection control, free of widgets: the dialler-busy test, the four
// commands as the log lines they append, and the state of the two automatic timers
// (connecttimer, DisconnectT) as the poller and their own ticks change it.
#include "Supervision.h"

#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

namespace xr::connection {

// True when rasc.exe or rasd.exe is among the running process names (exact match).
bool DialerBusy(const QStringList &processNames);

// Starts a program by its command line (its bare file name); false when it cannot run.
using StartProgram = std::function<bool(const QString &commandLine)>;

// Each command tests the dialler afresh on the given process list, starts its program
// through `start` when it may, and returns the lines to append to lbLog, in order.
// The user's commands (buttons, menu items; rasc.exe / rasd.exe shown normally):
QStringList Connect(const QStringList &processNames, const StartProgram &start);
QStringList Disconnect(const QStringList &processNames, const StartProgram &start);
// The automatic commands (ticks of connecttimer / DisconnectT); a busy dialler is
// silent. After the automatic connection the caller pauses the window thread for one
// second before returning from the tick.
QStringList AutoConnect(const QStringList &processNames, const StartProgram &start);
QStringList AutoDisconnect(const QStringList &processNames, const StartProgram &start);

// ---- Timer state ----------------------------------------------------------------

inline constexpr int ConnectDesignInterval = 30000;
inline constexpr int ConnectRequested = 1000;     // request: dial one second later
inline constexpr int ConnectReleased = 5000;      // set by an idle poller tick
inline constexpr int ConnectHeld = 600000;        // dialled; further requests held back
inline constexpr int DisconnectDesignInterval = 300000;
inline constexpr int DisconnectIdle = 2400000;    // 40 minutes

// One timer as the console drives it. Like the original timers, setting a different
// interval on a running timer restarts its countdown, and starting a running timer
// changes nothing; `starts` counts every countdown (re)start.
struct TimerState {
    bool running = false;
    int interval = 0;
    int starts = 0;

    void Start();
    void Stop() { running = false; }
    void SetInterval(int ms);
};

class ConnectionTimers {
public:
    TimerState connecttimer{false, ConnectDesignInterval, 0};
    TimerState DisconnectT{false, DisconnectDesignInterval, 0};

    // The poller's two steps.
    // Stop DisconnectT with 300000.
    void SuspendAutoDisconnect();
    // Unless connecttimer holds 600000: start it with 1000, then suspend the
    // automatic disconnection. Held back: nothing changes.
    void RequestAutoConnect();
    // Idle tick: connecttimer interval 5000 (its running state unchanged); when
    // connected and DisconnectT is stopped, start DisconnectT with 40 minutes.
    void IdleAction(bool connected);
    // The timer action of one poller decision.
    void Apply(supervision::TimerAction action, bool connected);

    // The automatic connection tick's own change: stop connecttimer, 600000.
    void AutoConnectTick();
    // The automatic disconnection tick's own change: stop DisconnectT (interval kept).
    void AutoDisconnectTick();

    // Brings the real timers to this state, touching only what differs, so a running
    // countdown that the state did not restart keeps running.
    void ApplyTo(QTimer &connect, QTimer &disconnect) const;
};

// Brings one real timer to the state (stop / interval / start only where they differ).
void ApplyTimerState(const TimerState &state, QTimer &timer);

} // namespace xr::connection
