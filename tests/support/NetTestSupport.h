#pragma once
// Peers and sandboxes for the network tests: a real FTP server (pyftpdlib on
// 127.0.0.1), a listener that never greets, a port nobody listens on, and network
// namespaces of the test's own for hosts that do not answer.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// pyftpdlib server with the user xr / qz; modes as in ftp_server.py.
class FtpServer {
public:
    explicit FtpServer(const QString &mode = "normal");
    ~FtpServer();
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    QString error() const { return error_; }
    // Command lines the server received so far.
    QStringList commands() const;
    // Ends the server process (its connections drop with it).
    void kill();

private:
    QTemporaryDir dir_;
    QProcess proc_;
    int port_ = 0;
    QString error_;
};

// Listens on 127.0.0.1 and never accepts: the kernel completes the TCP handshake, but
// no greeting ever comes.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }
    // Accepts the pending connection and tells whether the client has closed it.
    bool pendingConnectionClosedByClient(int waitMs = 2000);

private:
    int fd_ = -1;
    int port_ = 0;
};

// A 127.0.0.1 port on which nothing listens.
int ClosedPort();

// A network namespace made by the test, with its loopback up; deleted again at the end.
class NetNs {
public:
    NetNs();
    ~NetNs();
    // False when namespaces cannot be made here (the caller skips).
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    // sysctl -w key=value inside the namespace.
    bool sysctl(const QString &key, const QString &value);
    // Runs a command inside the namespace (ip netns exec); true when it succeeded.
    bool exec(const QStringList &command);
    // The command prefix that runs a program inside the namespace.
    QStringList launcher() const { return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), name_}; }
    // Runs fn on a thread of its own that has entered the namespace; optionally
    // without CAP_NET_RAW (so no raw socket can be opened). Threads that fn starts
    // live in the namespace too.
    void run(const std::function<void()> &fn, bool withoutNetRaw = false);

private:
    bool ip(const QStringList &args);
    QString name_;
    bool ok_ = false;
    QString error_;
};
