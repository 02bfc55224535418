// The register monitor: the reply handler, passes over loopback registers, the
// Internet check against a real FTP server, and the thread's start and stop.
#include "NetTestSupport.h"
#include "Tping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Pos = std::pair<int, int>;

// Store entries 1 and 3 in use and sharing 127.0.0.1; entry 2 lists an address but
// has no FTP directory; entry 3 also has a register given by host name.
TSettings loopbackSettings(int ftpPort) {
    TSettings s;
    s.FtpHost = "127.0.0.1";
    s.FtpPort = ftpPort;
    s.FtpUser = "configured-user"; // not used by the Internet check
    s.FtpPassword = "configured-password";
    for (int n = 1; n <= 5; ++n) {
        s.Mag[n].Num = n;
        s.Mag[n].Name = "Магазин ХР";
    }
    s.Mag[1].FtpDir = "shop1";
    s.Mag[1].PosDir[1] = "127.0.0.1";
    s.Mag[1].PosDir[3] = "127.0.0.2";
    s.Mag[2].Name = "Склад";
    s.Mag[2].PosDir[1] = "127.0.0.3";
    s.Mag[3].Name = "Киоск";
    s.Mag[3].FtpDir = "kiosk";
    s.Mag[3].PosDir[2] = "127.0.0.1";
    s.Mag[3].PosDir[4] = "localhost";
    return s;
}

TpingTimings fastTimings() {
    TpingTimings t;
    t.IcmpTimeoutMs = 500; // ends early when the reply comes
    t.PingPauseMs = 5;
    t.PassPauseMs = 20;
    t.FtpConnectTimeoutMs = 2000;
    t.FtpReadTimeoutMs = 2000;
    return t;
}

// Every one of the 45 texts must be the "включена" form for `on`, else "НЕ ДОСТУПНА".
void expectTexts(const TMonitorSnapshot &snap, const TSettings &s, const std::set<Pos> &on) {
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(snap.PosStatus[n][i],
                      PosStatusText(s.Mag[n].Name, i, s.Mag[n].PosDir[i], on.count({n, i}) > 0))
                << "entry " << n << " register " << i;
}

template <class Pred> bool waitUntil(Pred pred, int ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

#define SKIP_UNLESS_NS(ns)                                                                        \
    if (!(ns).ok())                                                                               \
    GTEST_SKIP() << "network namespaces not available: " << (ns).error().toStdString()

TEST(MonitorTexts, Forms) {
    EXPECT_EQ(PosStatusText("Магазин ХР", 2, "127.0.0.12", true),
              "Магазин ХР касса POS2 (127.0.0.12) включена");
    EXPECT_EQ(PosStatusText("Магазин ХР", 9, "127.0.0.12", false),
              "Магазин ХР касса POS9 (127.0.0.12) НЕ ДОСТУПНА");
    EXPECT_EQ(PosStatusText("Склад", 1, "", false), "Склад касса POS1 () НЕ ДОСТУПНА");
}

struct ReplyCase {
    const char *name;
    bool replied;
    const char *from;
    std::set<Pos> on;
};
void PrintTo(const ReplyCase &c, std::ostream *os) { *os << c.name; }


class ReplyHandler : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyHandler, MarksEveryRegisterWithTheSourceAddress) {
    const ReplyCase &c = GetParam();
    TSettings s = loopbackSettings(21);
    s.Mag[4].FtpDir = "shop4";
    s.Mag[4].PosDir[5] = "0.0.0.0";
    s.Mag[4].PosDir[6] = "127.0.0.01";
    TMonitorState state;
    TPosStatusTexts off;
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 9; ++i)
            off[n][i] = PosStatusText(s.Mag[n].Name, i, s.Mag[n].PosDir[i], false);
    state.BeginSweep(off);

    TReplyStatus status;
    status.Replied = c.replied;
    status.FromIpAddress = c.from;
    icmp1Reply(status, s, state);
    expectTexts(state.Snapshot(), s, c.on);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyHandler,
    testing::Values(
        // Both entries listing the address; the exact text only ("127.0.0.01" differs).
        ReplyCase{"shared_address", true, "127.0.0.1", {{1, 1}, {3, 2}}},
        // The handler looks at every entry, whatever its FTP directory.
        ReplyCase{"entry_without_ftp_dir", true, "127.0.0.3", {{2, 1}}},
        ReplyCase{"unknown_source", true, "127.0.0.9", {}},
        // A request that timed out reports "0.0.0.0"; a register configured with that
        // text must not turn "включена" because nobody answered.
        ReplyCase{"timeout_is_no_reply", false, "0.0.0.0", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TpingPass, LoopbackRegisters) {
    const TSettings s = loopbackSettings(ClosedPort());
    TMonitorState state;
    Tping ping(state, s, fastTimings());
    ping.Pass();
    const TMonitorSnapshot snap = state.Snapshot();
    EXPECT_TRUE(snap.SweepComplete);
    EXPECT_EQ(snap.InternetState, "Интернет НЕ ПОДКЛЮЧЕН");
    // Entry 2 has no FTP directory (never pinged); "localhost" is not a dotted address.
    expectTexts(snap, s, {{1, 1}, {1, 3}, {3, 2}});
    EXPECT_EQ(snap.PosStatus[1][1], "Магазин ХР касса POS1 (127.0.0.1) включена");
    EXPECT_EQ(snap.PosStatus[2][1], "Склад касса POS1 (127.0.0.3) НЕ ДОСТУПНА");
    EXPECT_EQ(snap.PosStatus[3][4], "Киоск касса POS4 (localhost) НЕ ДОСТУПНА");
    EXPECT_EQ(snap.PosStatus[5][9], "Магазин ХР касса POS9 () НЕ ДОСТУПНА");
}

struct InternetCase {
    const char *name;
    const char *serverMode; // nullptr: nothing listens on the port
    const char *state;
};
void PrintTo(const InternetCase &c, std::ostream *os) { *os << c.name; }


class TpingInternet : public testing::TestWithParam<InternetCase> {};

TEST_P(TpingInternet, StateFromTheLogin) {
    const InternetCase &c = GetParam();
    std::unique_ptr<FtpServer> server;
    int port = ClosedPort();
    if (c.serverMode) {
        server = std::make_unique<FtpServer>(c.serverMode);
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        port = server->port();
    }
    TSettings s = loopbackSettings(port);
    TMonitorState state;
    state.SetInternetState(QString(c.state) == "Интернет ПОДКЛЮЧЕН" ? "Интернет НЕ ПОДКЛЮЧЕН"
                                                                    : "Интернет ПОДКЛЮЧЕН");
    Tping ping(state, s, fastTimings());
    ping.Pass();
    EXPECT_EQ(state.InternetState(), c.state);
    if (server) {
        EXPECT_EQ(server->commands().mid(0, 2), (QStringList{"USER xr", "PASS qz"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TpingInternet,
    testing::Values(InternetCase{"login_accepted", "normal", "Интернет ПОДКЛЮЧЕН"},
                    InternetCase{"login_refused", "type502", "Интернет НЕ ПОДКЛЮЧЕН"},
                    InternetCase{"server_down", nullptr, "Интернет НЕ ПОДКЛЮЧЕН"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TpingPass, InternetCheckOnFirstAndEverySixthPass) {
    FtpServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TSettings s = loopbackSettings(server.port());
    for (int n = 1; n <= 5; ++n)
        s.Mag[n].FtpDir.clear(); // no pings: passes are quick
    TMonitorState state;
    Tping ping(state, s, fastTimings());
    ping.Pass();
    EXPECT_EQ(state.InternetState(), "Интернет ПОДКЛЮЧЕН");
    server.kill();
    for (int pass = 2; pass <= 6; ++pass) {
        ping.Pass();
        EXPECT_EQ(state.InternetState(), "Интернет ПОДКЛЮЧЕН") << "pass " << pass;
    }
    ping.Pass();
    EXPECT_EQ(state.InternetState(), "Интернет НЕ ПОДКЛЮЧЕН");
}

TEST(TpingThread, SweepFlagFalseUntilThePassEndsThenStops) {
    const TSettings s = loopbackSettings(ClosedPort());
    TMonitorState state;
    TpingTimings t = fastTimings();
    t.PingPauseMs = 600; // long enough to look at the state in the middle of the pass
    t.PassPauseMs = 3000;
    Tping ping(state, s, t);
    ping.start(QThread::LowestPriority);
    TMonitorSnapshot mid;
    ASSERT_TRUE(waitUntil([&] {
        mid = state.Snapshot();
        return mid.PosStatus[1][1].endsWith("включена");
    }));
    EXPECT_FALSE(mid.SweepComplete);
    EXPECT_TRUE(mid.PosStatus[1][3].endsWith("НЕ ДОСТУПНА")); // not pinged yet
    ASSERT_TRUE(waitUntil([&] { return state.SweepComplete(); }));
    expectTexts(state.Snapshot(), s, {{1, 1}, {1, 3}, {3, 2}});
    // Now in the 3 s pause: the stop request ends it.
    EXPECT_TRUE(ping.StopAndWait(2000));
    EXPECT_TRUE(ping.isFinished());
}

TEST(TpingThread, StopAbandonsAnInternetCheckInProgress) {
    SilentServer silent;
    TSettings s = loopbackSettings(silent.port());
    TMonitorState state;
    state.SetInternetState("Интернет ПОДКЛЮЧЕН");
    TpingTimings t = fastTimings();
    t.FtpReadTimeoutMs = 60000;
    Tping ping(state, s, t);
    ping.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // waiting for the greeting
    EXPECT_TRUE(ping.StopAndWait(2000));
    // The abandoned check tells nothing about the Internet, and no pass was made.
    EXPECT_EQ(state.InternetState(), "Интернет ПОДКЛЮЧЕН");
    EXPECT_FALSE(state.SweepComplete());
}

// In a namespace that ignores echo requests, a configured register never answers.
TEST(TpingNamespace, SilentRegisterStaysUnreachable) {
    NetNs ns;
    SKIP_UNLESS_NS(ns);
    ASSERT_TRUE(ns.sysctl("net.ipv4.icmp_echo_ignore_all", "1"));
    const TSettings s = loopbackSettings(ClosedPort());
    TMonitorState state;
    ns.run([&] {
        TpingTimings t = fastTimings();
        t.IcmpTimeoutMs = 100;
        Tping ping(state, s, t);
        ping.Pass();
    });
    const TMonitorSnapshot snap = state.Snapshot();
    EXPECT_TRUE(snap.SweepComplete);
    expectTexts(snap, s, {});
}

// Without a raw socket and without ping sockets ICMP cannot be used: every register
// stays "НЕ ДОСТУПНА" and the thread goes on with its passes.
TEST(TpingNamespace, NoIcmpAtAllLeavesEveryRegisterUnreachable) {
    NetNs ns;
    SKIP_UNLESS_NS(ns);
    ASSERT_TRUE(ns.sysctl("net.ipv4.ping_group_range", "1 0"));
    const TSettings s = loopbackSettings(ClosedPort());
    TMonitorState state;
    ns.run(
        [&] {
            Tping ping(state, s, fastTimings());
            ping.start(); // the thread inherits the namespace and the capabilities
            int passes = 0;
            bool was = false;
            waitUntil([&] {
                const bool now = state.SweepComplete();
                if (now && !was)
                    ++passes;
                was = now;
                return passes >= 2;
            });
            EXPECT_GE(passes, 2);
            EXPECT_TRUE(ping.isRunning());
            EXPECT_TRUE(ping.StopAndWait(2000));
        },
        /*withoutNetRaw=*/true);
    expectTexts(state.Snapshot(), s, {});
}

} // namespace
