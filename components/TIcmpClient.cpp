/*
 * Implements Ping(), which checks Host, TTL and PacketSize, opens a raw or ping socket through
 * openSocket, builds and sends one echo request, and then polls until a deadline for the matching
 * echo reply. SocketGuard closes the socket on every way out, including the throws from fail(). A
 * raw socket sees every echo reply on the host, so the random ident_ and the per-call sequence_
 * are what let it pick out this client's reply. Once the request is sent, the call always ends in
 * one OnReply call with either a filled status or the default one.
 */
#include "TIcmpClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;
constexpr int kIcmpHeader = 8;
// The payload limit is 65507 minus the 8-byte header, which is 65499 bytes, so the whole ICMP
// message is at most 65507 bytes.
constexpr int kMaxPayload = 65507 - kIcmpHeader;

using Clock = std::chrono::steady_clock;

// Closes the socket on every path out of Ping().
struct SocketGuard {
    int fd = -1;
    ~SocketGuard() {
        if (fd >= 0)
            ::close(fd);
    }
};

QString errnoText(const char *what, int err) {
    return QString::fromLatin1(what) + ": " + QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void fail(const QString &text) { throw EIcmpError(text.toStdString()); }

// Returns the one's-complement sum of big-endian 16-bit words, with an odd last byte padded by a
// zero low byte. For example, the words 0x0800 and 0xFFFF sum to 0x107FF, which folds to 0x0800,
// and the result is 0xF7FF.
uint16_t checksum(const uint8_t *data, size_t len) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (len & 1)
        sum += uint32_t(data[len - 1]) << 8;
    // A single fold can carry again, so it repeats until the high half is zero.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

// Opens the socket of the wanted kind; Auto prefers raw and falls back to a ping
// socket when the process may not open a raw one.
int openSocket(TIcmpClient::TSocketKind wanted, TIcmpClient::TSocketKind &used) {
    using K = TIcmpClient::TSocketKind;
    int rawErr = 0;
    if (wanted == K::Raw || wanted == K::Auto) {
        int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0) {
            used = K::Raw;
            return fd;
        }
        // Kept so that, under Auto, the final message can report both failures.
        rawErr = errno;
        if (wanted == K::Raw)
            fail(errnoText("cannot open a raw ICMP socket", rawErr));
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        used = K::Datagram;
        return fd;
    }
    int dgramErr = errno;
    if (wanted == K::Datagram)
        fail(errnoText("cannot open an ICMP ping socket", dgramErr));
    // Reached only under Auto, after both socket kinds have failed.
    fail(errnoText("cannot open a raw ICMP socket", rawErr) + "; " +
         errnoText("cannot open an ICMP ping socket", dgramErr));
}

} // namespace

TIcmpClient::TIcmpClient() {
    std::random_device rd;
    // Mixing in the pid makes it unlikely that clients in two processes share an identifier.
    ident_ = uint16_t(rd() ^ uint32_t(::getpid()));
}

TReplyStatus TIcmpClient::Ping() {
    in_addr dest{};
    // Strict dotted quad only: a host name would need a lookup with no bound on its time.
    if (Host.isEmpty() || ::inet_pton(AF_INET, Host.toLatin1().constData(), &dest) != 1)
        fail("not a dotted IPv4 address: \"" + Host + "\"");
    if (TTL < 1 || TTL > 255)
        fail("time-to-live out of range: " + QString::number(TTL));
    if (PacketSize < 0 || PacketSize > kMaxPayload)
        fail("packet size out of range: " + QString::number(PacketSize));

    SocketGuard sock;
    // lastKind_ is updated here, before any of the later steps that can throw.
    sock.fd = openSocket(SocketKind, lastKind_);
    const bool raw = lastKind_ == TSocketKind::Raw;

    int ttl = TTL;
    if (::setsockopt(sock.fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0)
        fail(errnoText("cannot set the time-to-live", errno));
    if (raw) {
        // Only echo replies reach the socket; this also hides our own request on loopback.
        icmp_filter filter{};
        // Each set bit drops that ICMP type, so clearing only bit 0 lets just type 0 through. The
        // result is not checked, and the type check in the loop below still rejects other types.
        filter.data = ~(1u << kEchoReply);
        ::setsockopt(sock.fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    } else {
        // The kernel then attaches the reply's TTL as an IP_TTL control message, which is read in
        // the loop. Without it, TimeToLive stays 0.
        int on = 1;
        ::setsockopt(sock.fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    }

    // Wraps from 65535 back to 0.
    const uint16_t seq = ++sequence_;
    // Zero-initialised, so the code byte and the checksum field are already zero when the checksum
    // is computed over them.
    std::vector<uint8_t> packet(size_t(kIcmpHeader + PacketSize));
    packet[0] = kEchoRequest;
    packet[1] = 0;
    packet[4] = uint8_t(ident_ >> 8);
    packet[5] = uint8_t(ident_);
    packet[6] = uint8_t(seq >> 8);
    packet[7] = uint8_t(seq);
    for (int i = 0; i < PacketSize; ++i)
        packet[size_t(kIcmpHeader + i)] = uint8_t(0x20 + i % 64);
    const uint16_t sum = checksum(packet.data(), packet.size());
    packet[2] = uint8_t(sum >> 8);
    packet[3] = uint8_t(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = dest;
    const auto start = Clock::now();
    // A negative timeout counts as 0, so the wait ends at once with no reply.
    const auto deadline = start + std::chrono::milliseconds(std::max(ReceiveTimeout, 0));
    ssize_t sent;
    do {
        sent = ::sendto(sock.fd, packet.data(), packet.size(), 0,
                        reinterpret_cast<const sockaddr *>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        fail(errnoText("cannot send the echo request", errno));

    TReplyStatus status;
    status.SequenceId = seq;
    // Big enough for the largest IPv4 datagram, so no reply is cut short.
    std::vector<uint8_t> buf(65536);
    for (;;) {
        // The remaining time is recomputed on each pass, so discarded packets never stretch the
        // total wait past ReceiveTimeout.
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // For example, 1,500,000,000 ns becomes {1 s, 500,000,000 ns}.
        timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
        pollfd pfd{sock.fd, POLLIN, 0};
        const int ready = ::ppoll(&pfd, 1, &ts, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;

        sockaddr_in from{};
        iovec iov{buf.data(), buf.size()};
        alignas(cmsghdr) char control[64];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // MSG_DONTWAIT makes a wake-up with nothing to read loop back instead of blocking past the
        // deadline.
        const ssize_t n = ::recvmsg(sock.fd, &msg, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            break; // a socket error ends the wait: no reply for this request
        }

        const uint8_t *icmp = buf.data();
        size_t len = size_t(n);
        int replyTtl = 0;
        if (raw) {
            // A raw socket delivers the IP header in front of the ICMP message.
            if (len < sizeof(iphdr))
                continue;
            const auto *ip = reinterpret_cast<const iphdr *>(buf.data());
            // ihl counts 32-bit words, so ihl 5 means a 20-byte header.
            const size_t ihl = size_t(ip->ihl) * 4;
            if (ihl < sizeof(iphdr) || len < ihl || ip->protocol != IPPROTO_ICMP)
                continue;
            replyTtl = ip->ttl;
            icmp += ihl;
            len -= ihl;
        } else {
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                    std::memcpy(&replyTtl, CMSG_DATA(c), sizeof replyTtl);
        }
        if (len < size_t(kIcmpHeader) || icmp[0] != kEchoReply || icmp[1] != 0)
            continue;
        const uint16_t rid = uint16_t(icmp[4] << 8 | icmp[5]);
        const uint16_t rseq = uint16_t(icmp[6] << 8 | icmp[7]);
        // A ping socket gets the identifier from the kernel, which already filters on it.
        if (rseq != seq || (raw && rid != ident_))
            continue;

        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        status.Replied = true;
        status.FromIpAddress = QString::fromLatin1(text);
        status.TimeToLive = replyTtl;
        // The length of the ICMP message including its header, for example 64 bytes for a 56-byte
        // payload.
        status.BytesReceived = int(len);
        // Truncated to whole milliseconds, so a sub-millisecond reply reports 0.
        status.MsRoundTripTime = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         Clock::now() - start).count());
        break;
    }

    // Also called when no reply came; the status then keeps its defaults apart from SequenceId.
    if (OnReply)
        OnReply(*this, status);
    return status;
}
