#include "Tping.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <chrono>

namespace {
const QString kCheckUser = QStringLiteral("xr");
const QString kCheckPassword = QStringLiteral("qz");
constexpr int kChecksEvery = 6; // Internet check on the first pass and every sixth after
} // namespace

void icmp1Reply(const TReplyStatus &status, const TSettings &settings, TMonitorState &state) {
    if (!status.Replied)
        return;
    for (int n = 1; n <= kMonitorStores; ++n) {
        const TMagazin &mag = settings.Mag[size_t(n)];
        for (int i = 1; i <= kMonitorRegisters; ++i) {
            const QString &address = mag.PosDir[size_t(i)];
            if (!address.isEmpty() && address == status.FromIpAddress)
                state.SetPosStatus(n, i, PosStatusText(mag.Name, i, address, true));
        }
    }
}

bool InternetCheck(TFtpClient &ftp, const QString &host, int port) {
    try {
        ftp.Host = host;
        ftp.Port = port;
        ftp.Username = kCheckUser;
        ftp.Password = kCheckPassword;
        ftp.Connect();
        const bool connected = ftp.Connected();
        ftp.Disconnect();
        return connected;
    } catch (...) {
        ftp.Disconnect();
        return false;
    }
}

Tping::Tping(TMonitorState &state, const TSettings &settings, TpingTimings timings,
             QObject *parent)
    : QThread(parent), state_(state), settings_(settings), timings_(timings) {
    icmp1.ReceiveTimeout = timings_.IcmpTimeoutMs;
    icmp1.TTL = timings_.IcmpTtl;
    icmp1.SocketKind = timings_.IcmpSocket;
    icmp1.OnReply = [this](TIcmpClient &, const TReplyStatus &status) {
        icmp1Reply(status, settings_, state_);
    };
    ftp.Passive = true;
    ftp.ConnectTimeout = timings_.FtpConnectTimeoutMs;
    ftp.ReadTimeout = timings_.FtpReadTimeoutMs;
    ftp.AbortCheck = [this] { return stopRequested(); };
}

Tping::~Tping() {
    // Every wait of the loop is bounded and gives way to a stop request, so the
    // thread ends promptly; the object must not go while it still runs.
    if (!StopAndWait())
        wait();
}

void Tping::RequestStop() {
    requestInterruption();
    std::lock_guard lock(pauseMutex_);
    pauseWake_.notify_all();
}

bool Tping::StopAndWait(int timeoutMs) {
    RequestStop();
    return wait(QDeadlineTimer(timeoutMs));
}

bool Tping::pause(int ms) {
    return pauseUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

bool Tping::pauseUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(pauseMutex_);
    pauseWake_.wait_until(lock, until, [this] { return stopRequested(); });
    return !stopRequested();
}

void Tping::Pass() {
    if (checkCounter_ == 0) {
        const bool connected = InternetCheck(ftp, settings_.FtpHost, settings_.FtpPort);
        // A check abandoned for a stop says nothing about the Internet.
        if (stopRequested())
            return;
        state_.SetInternetState(connected ? kInternetConnected : kInternetNotConnected);
    }
    if (++checkCounter_ >= kChecksEvery)
        checkCounter_ = 0;

    TPosStatusTexts texts;
    for (int n = 1; n <= kMonitorStores; ++n) {
        const TMagazin &mag = settings_.Mag[size_t(n)];
        for (int i = 1; i <= kMonitorRegisters; ++i)
            texts[size_t(n)][size_t(i)] = PosStatusText(mag.Name, i, mag.PosDir[size_t(i)], false);
    }
    state_.BeginSweep(texts);

    // Each register is given its wait (at most the ICMP timeout) plus the pause after
    // it, and the pauses end on that schedule: time lost to a busy machine (a late
    // wake-up, a slow socket) comes out of the next pause instead of adding up over 45
    // registers. A pause is never longer than PingPauseMs.
    using Clock = std::chrono::steady_clock;
    const auto timeout = std::chrono::milliseconds(timings_.IcmpTimeoutMs);
    auto due = Clock::now();
    for (int n = 1; n <= kMonitorStores; ++n) {
        const TMagazin &mag = settings_.Mag[size_t(n)];
        if (mag.FtpDir.isEmpty())
            continue;
        for (int i = 1; i <= kMonitorRegisters; ++i) {
            const QString &address = mag.PosDir[size_t(i)];
            if (address.isEmpty())
                continue;
            if (stopRequested())
                return;
            const auto started = Clock::now();
            try {
                icmp1.Host = address;
                icmp1.TTL = timings_.IcmpTtl;
                icmp1.Ping();
            } catch (...) {
                // The register keeps its "НЕ ДОСТУПНА" text.
            }
            const auto now = Clock::now();
            due += std::min<Clock::duration>(now - started, timeout) +
                   std::chrono::milliseconds(timings_.PingPauseMs);
            // Lateness is carried over for one pause at most: after a long stall the
            // registers are not pinged back to back.
            due = std::max(due, now - std::chrono::milliseconds(timings_.PingPauseMs));
            if (!pauseUntil(std::min(due, now + std::chrono::milliseconds(timings_.PingPauseMs))))
                return;
        }
    }
    state_.EndSweep();
}

void Tping::run() {
    while (!stopRequested()) {
        Pass();
        pause(timings_.PassPauseMs);
    }
}
