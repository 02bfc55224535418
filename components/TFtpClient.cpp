/*
 * An FTP control-connection client over a non-blocking POSIX socket. Connect opens the socket
 * through openSocket: a literal IPv4 address is used as is, any other host is resolved on a
 * background thread, and then each address is tried in turn. It then logs in with sendCommand and
 * readReply. Every wait goes through waitFor, which polls in short slices so that AbortCheck is
 * honoured and the ConnectTimeout or ReadTimeout deadline holds. Received bytes collect in in_,
 * and bytes left over after one reply stay there for the next. Failures throw EFtpError, and
 * Connect closes the socket on any of them.
 */
#include "TFtpClient.h"

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// This bounds the bytes buffered without a complete reply; beyond it readReply throws rather than
// growing in_ without limit.
constexpr int kMaxReplyBytes = 64 * 1024;
constexpr int kPollSliceMs = 50;

// A steady clock keeps deadlines from moving when the wall clock is changed.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Result of a name lookup that runs on a thread of its own, so that a slow resolver
// cannot hold the caller past its deadline. The thread owns a share of the result and
// finishes in its own time when the caller has given up.
struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int error = 0;
    std::vector<sockaddr_storage> addrs;
    std::vector<socklen_t> lens;
};

std::shared_ptr<Lookup> startLookup(const std::string &host, const std::string &port) {
    auto l = std::make_shared<Lookup>();
    // The thread captures host and port by value and holds its own shared_ptr, so the Lookup stays
    // alive whichever side finishes last.
    std::thread([l, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *res = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &res);
        std::lock_guard lock(l->m);
        l->error = rc;
        for (addrinfo *a = res; a; a = a->ai_next) {
            sockaddr_storage ss{};
            std::memcpy(&ss, a->ai_addr, a->ai_addrlen);
            l->addrs.push_back(ss);
            l->lens.push_back(a->ai_addrlen);
        }
        if (res)
            ::freeaddrinfo(res);
        l->done = true;
        l->cv.notify_all();
    }).detach();
    return l;
}

// A NUL counts as well as CR and LF.
bool hasLineBreak(const QString &s) {
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) ||
           s.contains(QChar(0));
}

bool isCode(const QByteArray &line) {
    return line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
           std::isdigit(uchar(line[2]));
}

// This text becomes the error message when a reply code is not among the expected ones.
QString describe(const TFtpReply &r) {
    return r.Lines.isEmpty() ? QString::number(r.Code) : r.Lines.join(QLatin1Char('\n'));
}

} // namespace

TFtpClient::~TFtpClient() { closeSocket(); }

// Clearing in_ and loggedIn_ keeps bytes from an old connection from being read as a reply on a
// new one.
void TFtpClient::closeSocket() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    loggedIn_ = false;
    in_.clear();
}

// Returns true as soon as poll reports any event on the socket; an error or hang-up is then
// surfaced by the following send or recv. Returns false at the deadline and throws on abort. For
// example, with 120 ms left it polls for 50, 50 and then 20 ms, checking AbortCheck before each
// poll.
bool TFtpClient::waitFor(short events, long long deadlineMs) {
    for (;;) {
        if (AbortCheck && AbortCheck())
            throw EFtpError("Operation aborted");
        const long long left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd_, events, 0};
        const int rc = ::poll(&p, 1, int(std::min<long long>(left, kPollSliceMs)));
        if (rc < 0 && errno != EINTR)
            throw EFtpError("poll failed: " + errnoText(errno));
        if (rc > 0)
            return true;
    }
}

void TFtpClient::openSocket() {
    if (Host.isEmpty())
        throw EFtpError("No host name given");
    if (Port < 1 || Port > 65535)
        throw EFtpError("Port out of range: " + QString::number(Port));
    // One deadline covers the name lookup and every connect attempt. A negative timeout counts as
    // 0, so any wait fails at once.
    const long long deadline = nowMs() + std::max(ConnectTimeout, 0);

    std::vector<sockaddr_storage> addrs;
    std::vector<socklen_t> lens;
    sockaddr_in v4{};
    // Only dotted IPv4 literals are taken directly; every other host, IPv6 literals included, goes
    // through getaddrinfo.
    if (::inet_pton(AF_INET, Host.toLatin1().constData(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(uint16_t(Port));
        sockaddr_storage ss{};
        std::memcpy(&ss, &v4, sizeof v4);
        addrs.push_back(ss);
        lens.push_back(sizeof v4);
    } else {
        auto l = startLookup(Host.toStdString(), std::to_string(Port));
        std::unique_lock lock(l->m);
        while (!l->done) {
            if (AbortCheck && AbortCheck())
                throw EFtpError("Operation aborted");
            const long long left = deadline - nowMs();
            if (left <= 0)
                throw EFtpError("Host name lookup timed out: " + Host);
            // The wait wakes on notify or after one slice, so an abort or the deadline is noticed
            // while the lookup is still running.
            l->cv.wait_for(lock, std::chrono::milliseconds(std::min<long long>(left, kPollSliceMs)));
        }
        if (l->error != 0 || l->addrs.empty())
            throw EFtpError("Host not found: " + Host + " (" +
                            QString::fromLocal8Bit(::gai_strerror(l->error)) + ")");
        addrs = l->addrs;
        lens = l->lens;
    }

    int lastErr = ETIMEDOUT;
    for (size_t i = 0; i < addrs.size(); ++i) {
        fd_ = ::socket(addrs[i].ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) {
            lastErr = errno;
            continue;
        }
        if (::connect(fd_, reinterpret_cast<const sockaddr *>(&addrs[i]), lens[i]) == 0)
            return;
        if (errno == EINPROGRESS) {
            // A timeout on one address throws at once instead of trying the next, because the
            // shared deadline has already passed.
            if (!waitFor(POLLOUT, deadline)) {
                closeSocket();
                throw EFtpError("Connect timed out: " + Host + ":" + QString::number(Port));
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err == 0)
                return;
            lastErr = err;
        } else {
            lastErr = errno;
        }
        closeSocket();
    }
    throw EFtpError("Cannot connect to " + Host + ":" + QString::number(Port) + ": " +
                    errnoText(lastErr));
}

// Sends one command with CRLF appended, looping over partial sends until every byte is out; each
// call has its own ReadTimeout deadline. MSG_NOSIGNAL turns a write to a closed peer into an error
// instead of SIGPIPE.
void TFtpClient::sendCommand(const QByteArray &line) {
    const QByteArray data = line + "\r\n";
    const long long deadline = nowMs() + std::max(ReadTimeout, 0);
    qsizetype off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd_, data.constData() + off, size_t(data.size() - off),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            off += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, deadline))
                throw EFtpError("Send timed out");
            continue;
        }
        throw EFtpError("Connection lost while sending: " + errnoText(errno));
    }
}

// The returned reference is the member last_, so it is valid only until the next readReply. For
// example, with "230-Hi\r\n welcome\r\n230 OK\r\n" buffered, the first line sets code to "230",
// the middle line is skipped, and the third line ends the reply with Code 230 and all three lines.
const TFtpReply &TFtpClient::readReply() {
    const long long deadline = nowMs() + std::max(ReadTimeout, 0);
    TFtpReply reply;
    QByteArray code; // the three digits of a multi-line reply's first line
    qsizetype taken = 0;
    for (;;) {
        // Take every complete line that is already buffered.
        qsizetype eol;
        while ((eol = in_.indexOf('\n', taken)) >= 0) {
            QByteArray line = in_.mid(taken, eol - taken);
            taken = eol + 1;
            if (line.endsWith('\r'))
                line.chop(1);
            reply.Lines << QString::fromUtf8(line);
            if (code.isEmpty()) {
                // The first line must be three digits followed by a space, a hyphen, or nothing at
                // all.
                if (!isCode(line) || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
                    throw EFtpError("Malformed reply: " + QString::fromUtf8(line));
                if (line.size() > 3 && line[3] == '-') {
                    code = line.left(3);
                    continue;
                }
            } else if (!(line.startsWith(code) && (line.size() == 3 || line[3] == ' '))) {
                continue; // a middle line of a multi-line reply
            }
            reply.Code = line.left(3).toInt();
            // Only the consumed bytes are removed; anything after this reply stays buffered for
            // the next call.
            in_.remove(0, taken);
            last_ = reply;
            return last_;
        }
        // The size check comes before waiting, so a server that never ends a line cannot fill
        // memory.
        if (in_.size() > kMaxReplyBytes)
            throw EFtpError("Reply too long");
        if (!waitFor(POLLIN, deadline))
            throw EFtpError("Read timed out");
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0)
            in_.append(buf, n);
        else if (n == 0)
            throw EFtpError("Connection closed by the server");
        else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            throw EFtpError("Connection lost while reading: " + errnoText(errno));
    }
}

void TFtpClient::Connect() {
    if (fd_ >= 0)
        Disconnect();
    try {
        // A line break in a field would let it smuggle further commands to the server.
        if (hasLineBreak(Username) || hasLineBreak(Password))
            throw EFtpError("User name or password contains a line break");
        openSocket();

        // Reads one reply and throws, carrying the reply's text and code, unless the code is one
        // of `codes`.
        auto expect = [this](std::initializer_list<int> codes) {
            const TFtpReply &r = readReply();
            if (std::find(codes.begin(), codes.end(), r.Code) == codes.end())
                throw EFtpError(describe(r), r.Code);
            return r.Code;
        };
        expect({220});
        sendCommand("USER " + Username.toUtf8());
        // A 230 reply to USER means the server logged in without asking for a password.
        if (expect({230, 331}) == 331) {
            sendCommand("PASS " + Password.toUtf8());
            expect({230});
        }
        sendCommand("TYPE I");
        expect({200});
        sendCommand("SYST");
        // The SYST answer itself is not used; even 500, the reply for an unsupported command, is
        // accepted.
        expect({200, 215, 500});
        // This is set only after the whole exchange succeeds; Connected reports false until then.
        loggedIn_ = true;
    } catch (...) {
        closeSocket();
        throw;
    }
}

// The check never blocks. A hang-up or error flag, or a readable socket whose peek returns 0 (an
// orderly close), means the connection is gone; unread data does not.
bool TFtpClient::Connected() {
    if (fd_ < 0 || !loggedIn_)
        return false;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) > 0) {
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
            return false;
        char c;
        if (::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            return false;
    }
    return true;
}

void TFtpClient::Disconnect() {
    if (fd_ < 0)
        return;
    try {
        // QUIT is sent on a best-effort basis, and any failure is swallowed because the socket is
        // closed afterwards regardless.
        sendCommand("QUIT");
        readReply();
    } catch (const EFtpError &) {
        // The connection is closed either way.
    }
    closeSocket();
}
