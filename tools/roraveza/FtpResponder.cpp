#include "FtpResponder.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Longest command line accepted, in bytes, excluding the line ending.
constexpr int kMaxLine = 512;
constexpr int kMaxSessions = 32;
constexpr qint64 kIdleMs = 60000;
constexpr int kRetryMs = 5000;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
} // namespace

FtpResponder::FtpResponder(quint16 port, QString user, QString password, std::function<bool()> online, Log log,
                           QObject *parent)
    : QObject(parent), port_(port), user_(std::move(user)), password_(std::move(password)),
      online_(std::move(online)), log_(std::move(log))
{
    // Once kMaxSessions sessions are open, onNewConnection refuses further connections with a 421.
    server_.setMaxPendingConnections(kMaxSessions);
    connect(&server_, &QTcpServer::newConnection, this, &FtpResponder::onNewConnection);
    retry_ = new QTimer(this);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &FtpResponder::tryListen);
    idle_ = new QTimer(this);
    idle_->setInterval(5000);
    connect(idle_, &QTimer::timeout, this, &FtpResponder::dropIdle);
}

void FtpResponder::start()
{
    tryListen();
    idle_->start();
}

void FtpResponder::tryListen()
{
    if (server_.isListening())
        return;
    // This binds to loopback only, so only local clients can connect.
    if (server_.listen(QHostAddress::LocalHost, port_)) {
        retry_->stop();
        log_(QStringLiteral("FTP: слушаю 127.0.0.1:%1").arg(port_));
        return;
    }
    if (!bindFailureLogged_) {
        log_(QStringLiteral("FTP: порт 127.0.0.1:%1 занят (%2), повторяю попытки").arg(port_).arg(server_.errorString()));
        bindFailureLogged_ = true;
    }
    retry_->start();
}

void FtpResponder::reply(QTcpSocket *s, const QByteArray &text)
{
    s->write(text + "\r\n");
}

void FtpResponder::closeSession(QTcpSocket *s)
{
    s->disconnectFromHost();
}

void FtpResponder::onNewConnection()
{
    // The disconnected handler is attached before either refusal path, so refused sockets are also
    // deleted once they close.
    while (QTcpSocket *s = server_.nextPendingConnection()) {
        // Queued, so a session is never removed while a handler still uses it.
        connect(
            s, &QTcpSocket::disconnected, this,
            [this, s] {
                sessions_.remove(s);
                s->deleteLater();
            },
            Qt::QueuedConnection);
        if (sessions_.size() >= kMaxSessions) {
            reply(s, "421 Too many connections");
            closeSession(s);
            continue;
        }
        Session &st = sessions_[s];
        st.lastActivity = nowMs();
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        // The session entry already exists at this point, so a connection refused while offline is
        // removed from sessions_ like any other when it disconnects.
        if (!online_()) {
            log_(QStringLiteral("FTP: соединение отклонено - нет подключения к Интернету"));
            reply(s, "421 Service not available: no Internet connection");
            closeSession(s);
            continue;
        }
        reply(s, "220 XR central exchange server ready");
    }
}

void FtpResponder::onReadyRead(QTcpSocket *s)
{
    auto it = sessions_.find(s);
    if (it == sessions_.end())
        return;
    Session &st = it.value();
    st.lastActivity = nowMs();
    // All arrived bytes go into the buffer first, and complete lines are then taken off it one at
    // a time.
    st.buffer += s->readAll();
    for (;;) {
        // After a reply closes the session, for example QUIT or a 500, any further buffered
        // commands are ignored.
        if (s->state() != QAbstractSocket::ConnectedState)
            return;
        const qsizetype nl = st.buffer.indexOf('\n');
        if (nl < 0) {
            // Without a newline the buffer only grows, so 600 bytes with no '\n' get a 500 and the
            // socket is closed.
            if (st.buffer.size() > kMaxLine) {
                reply(s, "500 Line too long");
                closeSession(s);
            }
            return;
        }
        QByteArray line = st.buffer.left(nl);
        st.buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // A complete line can still be too long when one read delivers it together with its
        // newline.
        if (line.size() > kMaxLine) {
            reply(s, "500 Line too long");
            closeSession(s);
            return;
        }
        handleLine(s, st, line);
    }
}

void FtpResponder::handleLine(QTcpSocket *s, Session &st, const QByteArray &line)
{
    const qsizetype sp = line.indexOf(' ');
    // Commands are case-insensitive: for "user xr", cmd becomes "USER" and arg becomes "xr", and
    // surrounding spaces in the argument are trimmed.
    const QByteArray cmd = (sp < 0 ? line : line.left(sp)).toUpper();
    const QByteArray arg = sp < 0 ? QByteArray() : line.mid(sp + 1).trimmed();

    // QUIT is checked before the online test, so a client can always end its session cleanly.
    if (cmd == "QUIT") {
        reply(s, "221 Goodbye");
        closeSession(s);
        return;
    }
    if (!online_()) {
        log_(QStringLiteral("FTP: связь прервана - нет подключения к Интернету"));
        reply(s, "421 Service not available: no Internet connection");
        closeSession(s);
        return;
    }
    if (cmd == "USER") {
        st.user = QString::fromLatin1(arg);
        // A new USER cancels any earlier login, so PASS has to follow it again.
        st.loggedIn = false;
        reply(s, "331 Password required for " + arg);
    } else if (cmd == "PASS") {
        if (st.user.isEmpty()) {
            reply(s, "503 Login with USER first");
        } else if (st.user == user_ && QString::fromLatin1(arg) == password_) {
            st.loggedIn = true;
            log_(QStringLiteral("FTP: вход пользователя %1 принят").arg(st.user));
            reply(s, "230 User logged in");
        } else {
            log_(QStringLiteral("FTP: вход пользователя %1 отклонён - неверное имя или пароль").arg(st.user));
            reply(s, "530 Login incorrect");
        }
    } else if (cmd == "SYST") {
        reply(s, "215 UNIX Type: L8");
    } else if (cmd == "NOOP") {
        reply(s, "200 NOOP ok");
    } else if (!st.loggedIn) {
        reply(s, "530 Please login with USER and PASS");
    } else if (cmd == "TYPE") {
        const QByteArray t = arg.toUpper();
        if (t == "I" || t == "A" || t == "L 8")
            reply(s, "200 Type set to " + t);
        else
            reply(s, "504 Type not supported");
    } else if (cmd == "PWD") {
        // Only the root directory exists, and there is no command for changing it.
        reply(s, "257 \"/\" is the current directory");
    } else {
        reply(s, "502 Command not implemented");
    }
}

void FtpResponder::dropIdle()
{
    const qint64 now = nowMs();
    // Closing a socket here does not invalidate the iterator, because sessions_ is only changed by
    // the queued disconnected handler.
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if (now - it.value().lastActivity > kIdleMs && it.key()->state() == QAbstractSocket::ConnectedState) {
            reply(it.key(), "421 Timeout");
            closeSession(it.key());
        }
    }
}
