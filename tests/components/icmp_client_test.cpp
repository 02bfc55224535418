// TIcmpClient: echo replies from loopback addresses, and the no-reply, fallback and
// failure paths inside network namespaces made by the test.
#include "NetTestSupport.h"
#include "TIcmpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Kind = TIcmpClient::TSocketKind;
using Clock = std::chrono::steady_clock;

// Runs Ping() and records every OnReply call.
struct Probe {
    TIcmpClient icmp;
    // Replies in the order OnReply delivered them; the tests compare its size with the number of
    // Ping calls to show that each call reports exactly once.
    std::vector<TReplyStatus> replies;
    explicit Probe(const QString &host, Kind kind = Kind::Auto, int timeoutMs = 100) {
        icmp.Host = host;
        icmp.SocketKind = kind;
        icmp.ReceiveTimeout = timeoutMs;
        // The callback captures this, so a Probe must stay at the address where it was built for
        // as long as Ping can call it.
        icmp.OnReply = [this](TIcmpClient &, const TReplyStatus &s) { replies.push_back(s); };
    }
};

// Expands to an unbraced if whose body is GTEST_SKIP, which returns from the enclosing function;
// it must therefore stand in the test body itself, not inside a lambda given to ns.run, and be
// followed by a semicolon.
#define SKIP_UNLESS_NS(ns)                                                                        \
    if (!(ns).ok())                                                                               \
    GTEST_SKIP() << "network namespaces not available: " << (ns).error().toStdString()

TEST(IcmpClient, LoopbackAddressesAnswer) {
    for (const QString host : {"127.0.0.1", "127.0.0.2"}) {
        Probe p(host);
        const TReplyStatus first = p.icmp.Ping();
        const TReplyStatus second = p.icmp.Ping();
        ASSERT_EQ(p.replies.size(), 2u) << host.toStdString();
        EXPECT_TRUE(first.Replied);
        EXPECT_EQ(first.FromIpAddress, host);
        EXPECT_EQ(p.replies[0].FromIpAddress, host);
        EXPECT_EQ(p.replies[1].FromIpAddress, host);
        EXPECT_NE(first.SequenceId, second.SequenceId);
        // The received size is the 8-byte ICMP header plus PacketSize bytes of payload.
        EXPECT_EQ(first.BytesReceived, 8 + p.icmp.PacketSize);
        // After a ping the client reports the concrete kind it used, never Auto.
        EXPECT_NE(p.icmp.LastSocketKind(), Kind::Auto);
    }
}

TEST(IcmpClient, HostMustBeDottedIPv4) {
    // Empty, a name, the short form, an octet over 255, a trailing blank and IPv6: each must throw
    // before any reply is reported.
    for (const QString host : {"", "localhost", "127.1", "256.0.0.1", "127.0.0.1 ", "::1"}) {
        Probe p(host);
        EXPECT_THROW(p.icmp.Ping(), EIcmpError) << host.toStdString();
        EXPECT_TRUE(p.replies.empty()) << host.toStdString();
    }
}

// In a namespace that ignores echo requests, nobody answers 127.0.0.1: the request
// ends with "0.0.0.0" after the timeout (a raw socket also sees its own request there).
TEST(IcmpClient, NoReplyEndsAfterTheTimeout) {
    NetNs ns;
    SKIP_UNLESS_NS(ns);
    // With echo ignoring on, the kernel in the namespace answers no echo request.
    ASSERT_TRUE(ns.sysctl("net.ipv4.icmp_echo_ignore_all", "1"));
    // A group range covering every group id lets the test open unprivileged ICMP datagram sockets.
    ASSERT_TRUE(ns.sysctl("net.ipv4.ping_group_range", "0 2147483647"));
    for (const Kind kind : {Kind::Raw, Kind::Datagram}) {
        ns.run([&] {
            Probe p("127.0.0.1", kind, 150);
            const auto start = Clock::now();
            const TReplyStatus s = p.icmp.Ping();
            const auto elapsed = Clock::now() - start;
            EXPECT_FALSE(s.Replied);
            EXPECT_EQ(s.FromIpAddress, "0.0.0.0");
            ASSERT_EQ(p.replies.size(), 1u);
            EXPECT_EQ(p.replies[0].FromIpAddress, "0.0.0.0");
            // 5 ms under the 150 ms timeout leaves room for timer granularity.
            EXPECT_GE(elapsed, std::chrono::milliseconds(145));
            EXPECT_LT(elapsed, std::chrono::seconds(2)); // a hang, not a speed figure
        });
    }
}

// Sends echo replies to 127.0.0.1 until stopped (3 s at most); their sequence numbers are
// never those of a fresh client's first request.
void floodForeignReplies(std::atomic<bool> &stop) {
    // A fixed end time stops the loop even if stop is never set.
    const auto end = Clock::now() + std::chrono::seconds(3);
    // Without a raw socket the function returns at once and sends nothing.
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (uint16_t n = 0; !stop && Clock::now() < end; ++n) {
        // The top bit is always set, so every sequence lies in 0x8000 to 0xFFFF.
        const uint16_t seq = uint16_t(0x8000 | n);
        // ICMP header in the standard layout: type 0 and code 0 (echo reply), checksum bytes zero
        // for now, identifier n and sequence seq, both big-endian, then eight zero payload bytes.
        uint8_t pkt[16] = {0, 0, 0, 0, uint8_t(n >> 8), uint8_t(n), uint8_t(seq >> 8), uint8_t(seq)};
        uint32_t sum = 0;
        // Internet checksum: the sixteen bytes are summed as eight big-endian 16-bit words while
        // the checksum field is still zero.
        for (int i = 0; i < 16; i += 2)
            sum += uint32_t(pkt[i]) << 8 | pkt[i + 1];
        // Carries are folded back into the low 16 bits until none remain.
        while (sum >> 16)
            sum = (sum & 0xffff) + (sum >> 16);
        // The ones' complement is stored high byte first, so a receiver summing the whole packet
        // gets 0xFFFF.
        pkt[2] = uint8_t(~sum >> 8);
        pkt[3] = uint8_t(~sum);
        ::sendto(fd, pkt, sizeof pkt, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(fd);
}

TEST(IcmpClient, ForeignTrafficIsNeitherTakenNorExtendsTheWait) {
    NetNs ns;
    SKIP_UNLESS_NS(ns);
    ASSERT_TRUE(ns.sysctl("net.ipv4.icmp_echo_ignore_all", "1"));
    ns.run([&] {
        std::atomic<bool> stop{false};
        std::thread flood(floodForeignReplies, std::ref(stop));
        // A head start so that foreign replies are already arriving when Ping begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A raw socket receives every ICMP packet on the host, so this client sees the flood.
        Probe p("127.0.0.1", Kind::Raw, 200);
        const auto start = Clock::now();
        const TReplyStatus s = p.icmp.Ping();
        const auto elapsed = Clock::now() - start;
        // Stop and join before the assertions so the thread never outlives the stop flag it
        // references.
        stop = true;
        flood.join();
        EXPECT_FALSE(s.Replied);
        EXPECT_EQ(s.FromIpAddress, "0.0.0.0");
        // If each foreign packet restarted the 200 ms timeout, the wait would last until the flood
        // ends after 3 s; under 2 s shows it did not.
        EXPECT_LT(elapsed, std::chrono::seconds(2));
    });
}

TEST(IcmpClient, PingSocketIsUsedWhenRawIsNotAllowed) {
    NetNs ns;
    SKIP_UNLESS_NS(ns);
    // Datagram ping sockets are allowed, and withoutNetRaw runs the lambda without raw-socket
    // privilege, so Auto must fall back to Datagram.
    ASSERT_TRUE(ns.sysctl("net.ipv4.ping_group_range", "0 2147483647"));
    ns.run(
        [&] {
            Probe p("127.0.0.1");
            const TReplyStatus s = p.icmp.Ping();
            EXPECT_EQ(p.icmp.LastSocketKind(), Kind::Datagram);
            EXPECT_TRUE(s.Replied);
            EXPECT_EQ(s.FromIpAddress, "127.0.0.1");
            ASSERT_EQ(p.replies.size(), 1u);
        },
        /*withoutNetRaw=*/true);
}

TEST(IcmpClient, NoUsableSocketIsAnError) {
    NetNs ns;
    SKIP_UNLESS_NS(ns);
    // A range whose low end exceeds its high end admits no group, so with raw privilege removed
    // too, neither socket kind can be opened.
    ASSERT_TRUE(ns.sysctl("net.ipv4.ping_group_range", "1 0"));
    ns.run(
        [&] {
            for (const Kind kind : {Kind::Auto, Kind::Raw, Kind::Datagram}) {
                Probe p("127.0.0.1", kind);
                EXPECT_THROW(p.icmp.Ping(), EIcmpError);
                EXPECT_TRUE(p.replies.empty());
            }
        },
        /*withoutNetRaw=*/true);
}

} // namespace
