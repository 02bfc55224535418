#pragma once
// Register monitor thread: pings every configured cash register in turn and, on the
// first pass and every sixth pass after it, logs in to the central FTP server to tell
// whether the Internet is up. It only writes the shared TMonitorState.
//
// The thread runs until asked to stop: RequestStop() (or QThread::requestInterruption)
// is checked between steps, ends the pauses at once and abandons an FTP log-in in
// progress; StopAndWait() joins with a bounded wait.
#include "Gvar.h"
#include "MonitorState.h"
#include "TFtpClient.h"
#include "TIcmpClient.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Timings of the monitor; the defaults are those of the running console.
struct TpingTimings {
    int IcmpTimeoutMs = 100;        // wait for each echo reply
    int IcmpTtl = 114;              // time-to-live of the echo requests
    int PingPauseMs = 120;          // pause after each ping
    int PassPauseMs = 3000;         // pause after each pass
    int FtpConnectTimeoutMs = 5000; // name lookup + TCP connect of the Internet check
    int FtpReadTimeoutMs = 5000;    // each reply of the log-in dialogue
    TIcmpClient::TSocketKind IcmpSocket = TIcmpClient::TSocketKind::Auto;
};

// Reply handler of the monitor's ICMP client: when a reply came, every non-empty
// register address of the five store entries (whatever their FTP directory) that
// equals the reply's source address gets its "включена" text. A request that timed
// out (source "0.0.0.0") changes nothing.
void icmp1Reply(const TReplyStatus &status, const TSettings &settings, TMonitorState &state);

// Internet check: logs in to host:port as "xr" / "qz" and disconnects again.
// True when the log-in succeeded; every error counts as not connected.
bool InternetCheck(TFtpClient &ftp, const QString &host, int port);

class Tping : public QThread {
    Q_OBJECT
public:
    // The console's monitor: process-wide state and settings, default timings.
    explicit Tping(QObject *parent = nullptr) : Tping(MonitorState(), Settings(), {}, parent) {}
    Tping(TMonitorState &state, const TSettings &settings, TpingTimings timings = {},
          QObject *parent = nullptr);
    // Stops and joins the thread if it still runs.
    ~Tping() override;

    // Asks the thread to stop; returns at once. Safe from any thread.
    void RequestStop();
    // RequestStop(), then waits at most timeoutMs for the thread to end.
    // True when the thread is not running any more.
    bool StopAndWait(int timeoutMs = 2000);

    // One pass of the loop without the closing pause: Internet check when due,
    // sweep flag false, all texts "НЕ ДОСТУПНА", pings, sweep flag true.
    // Runs on the calling thread; run() calls it over and over.
    void Pass();

    TIcmpClient icmp1;
    TFtpClient ftp;

protected:
    void run() override;

private:
    bool stopRequested() const { return isInterruptionRequested(); }
    // Sleeps ms unless a stop is requested first; false when stopping.
    bool pause(int ms);
    bool pauseUntil(std::chrono::steady_clock::time_point until);

    TMonitorState &state_;
    const TSettings &settings_;
    TpingTimings timings_;
    int checkCounter_ = 0;
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
};
