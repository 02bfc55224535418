#pragma once
// ICMP echo client: sends one echo request to a dotted IPv4 address and waits a
// bounded time for the matching echo reply.
//
// Socket: a raw ICMP socket where the process may open one (root or cap_net_raw),
// else a ping socket (SOCK_DGRAM/IPPROTO_ICMP, allowed by net.ipv4.ping_group_range).
// When neither can be opened, Ping() throws EIcmpError.
//
// Errors: Ping() throws EIcmpError when the host is not a dotted IPv4 address, when no
// socket can be opened, or when the request cannot be sent; OnReply is not called then.
// A request that was sent always ends with one OnReply call, on the calling thread,
// before Ping() returns: with the reply's source address, or with "0.0.0.0" and
// Replied == false when no matching reply came within ReceiveTimeout.
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

class EIcmpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TReplyStatus {
    bool Replied = false;                  // a matching echo reply arrived in time
    QString FromIpAddress = "0.0.0.0";     // source of the reply, dotted text
    int SequenceId = 0;                    // sequence number of the request
    int TimeToLive = 0;                    // TTL of the reply (0 when unknown)
    int MsRoundTripTime = 0;               // milliseconds from send to reply
    int BytesReceived = 0;                 // size of the echo reply's ICMP message
};

class TIcmpClient {
public:
    enum class TSocketKind { Auto, Raw, Datagram };
    using TReplyEvent = std::function<void(TIcmpClient &sender, const TReplyStatus &status)>;

    QString Host;                 // dotted IPv4 address
    int TTL = 114;                // time-to-live of the outgoing request
    int ReceiveTimeout = 100;     // total wait for the reply, milliseconds
    int PacketSize = 56;          // echo payload bytes
    TSocketKind SocketKind = TSocketKind::Auto;
    TReplyEvent OnReply;

    TIcmpClient();

    // Sends one echo request to Host and waits for its reply (see above).
    // Returns the status that was passed to OnReply.
    TReplyStatus Ping();

    // The kind of socket the last Ping() used (Raw or Datagram; Auto before any).
    TSocketKind LastSocketKind() const { return lastKind_; }

private:
    uint16_t ident_;
    uint16_t sequence_ = 0;
    TSocketKind lastKind_ = TSocketKind::Auto;
};
