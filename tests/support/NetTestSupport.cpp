/*
 * Provides test peers on loopback and inside network namespaces. FtpServer runs a Python script as
 * a child, takes the port it prints as its first line, and reads the command log the script writes
 * into its temporary folder. SilentServer and ClosedPort bind port 0 so the kernel picks a free
 * port. NetNs drives the ip tool to add, use and delete a namespace. Its run method enters the
 * namespace on a new thread, so the caller's thread keeps its own network.
 */
#include "NetTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
const char *kPython = "/usr/bin/python3";

// Port 0 asks the kernel for any free port when the socket is bound.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// After bind, this reads back the port the kernel chose.
int boundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// Removes CAP_NET_RAW from the calling thread's effective set (only this thread).
bool dropNetRaw() {
    // Version 3 of the capability interface uses two 32-bit data words; pid 0 names the calling
    // thread.
    __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &hdr, data) != 0)
        return false;
    // CAP_NET_RAW / 32 selects the word and CAP_NET_RAW % 32 the bit; only the effective set loses
    // it.
    data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    return ::syscall(SYS_capset, &hdr, data) == 0;
}
} // namespace

FtpServer::FtpServer(const QString &mode) {
    const QString script = QStringLiteral(XR_SOURCE_DIR) + "/tests/support/ftp_server.py";
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.setStandardErrorFile(QProcess::nullDevice());
    proc_.start(kPython, {script, dir_.path(), dir_.filePath("commands.log"), mode});
    if (!proc_.waitForStarted(10000)) {
        error_ = "cannot start " + QString(kPython) + ": " + proc_.errorString();
        return;
    }
    // The script's first stdout line is its port. Each wait for more output lasts up to ten
    // seconds.
    while (!proc_.canReadLine()) {
        if (!proc_.waitForReadyRead(10000)) {
            error_ = "the FTP server did not report its port";
            return;
        }
    }
    // A line that is not a number gives 0, which is reported as an error; ok() means port_ > 0.
    port_ = proc_.readLine().trimmed().toInt();
    if (port_ <= 0)
        error_ = "the FTP server reported no port";
}

FtpServer::~FtpServer() { kill(); }

void FtpServer::kill() {
    if (proc_.state() != QProcess::NotRunning) {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
}

QStringList FtpServer::commands() const {
    QFile f(dir_.filePath("commands.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

SilentServer::SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(fd_, 4);
    port_ = boundPort(fd_);
}

SilentServer::~SilentServer() { ::close(fd_); }

// Returns false when no connection arrives within waitMs, or when none can be accepted.
bool SilentServer::pendingConnectionClosedByClient(int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return false;
    pollfd q{c, POLLIN, 0};
    char buf[64];
    bool closed = false;
    if (::poll(&q, 1, waitMs) > 0)
        closed = ::recv(c, buf, sizeof buf, 0) == 0;
    ::close(c);
    return closed;
}

// The socket is closed right after bind without ever listening. Its port is returned with nothing
// listening on it.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const int port = boundPort(fd);
    ::close(fd);
    return port;
}

NetNs::NetNs() {
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter keep namespace names apart across tests and
    // parallel runs.
    name_ = QString("xrtest-%1-%2").arg(::getpid()).arg(counter++);
    if (!ip({"netns", "add", name_})) {
        // Clearing the name stops the destructor from deleting a namespace that was never made.
        name_.clear();
        return;
    }
    // ok_ is set only when both the add and bringing up loopback succeed.
    ok_ = ip({"netns", "exec", name_, "ip", "link", "set", "lo", "up"});
}

NetNs::~NetNs() {
    if (!name_.isEmpty())
        ip({"netns", "del", name_});
}

bool NetNs::ip(const QStringList &args) {
    QProcess p;
    p.start("ip", args);
    // The call fails on timeout, crash or non-zero exit; error_ then keeps ip's stderr and the
    // QProcess error text.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = "ip " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError()) +
                 p.errorString();
        return false;
    }
    return true;
}

bool NetNs::exec(const QStringList &command) {
    return ip(QStringList{"netns", "exec", name_} + command);
}

bool NetNs::sysctl(const QString &key, const QString &value) {
    return ip({"netns", "exec", name_, "sysctl", "-q", "-w", key + "=" + value});
}

void NetNs::run(const std::function<void()> &fn, bool withoutNetRaw) {
    std::exception_ptr failure;
    // setns moves only the calling thread into the namespace, so fn runs on a fresh thread, and
    // threads it starts inherit the namespace.
    std::thread t([&] {
        try {
            const QByteArray path = ("/run/netns/" + name_).toLocal8Bit();
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0)
                throw std::runtime_error("cannot enter the network namespace " + name_.toStdString());
            ::close(fd);
            if (withoutNetRaw && !dropNetRaw())
                throw std::runtime_error("cannot drop CAP_NET_RAW");
            fn();
        } catch (...) {
            // Any exception is carried out of the thread and rethrown on the caller's thread after
            // join.
            failure = std::current_exception();
        }
    });
    t.join();
    if (failure)
        std::rethrow_exception(failure);
}
