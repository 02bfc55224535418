#pragma once
// The central FTP server as the store sees it, reduced to the login dialogue that
// the console's Internet check runs: 220 greeting, USER -> 331, PASS -> 230,
// TYPE -> 200, SYST -> 215, NOOP -> 200, QUIT -> 221. No data connections.
//
// Listens on 127.0.0.1 only. While the store is offline (see StandIn.h) it greets
// with 421 and closes, and answers any command with 421 and closes, so no login
// succeeds; a wrong user name or password gets 530.
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <functional>

class QTcpSocket;
class QTimer;

class FtpResponder : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    FtpResponder(quint16 port, QString user, QString password, std::function<bool()> online, Log log,
                 QObject *parent = nullptr);

    // Starts listening; when the port is taken it retries every few seconds.
    void start();
    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return port_; }

private:
    struct Session {
        QByteArray buffer;
        QString user;
        bool loggedIn = false;
        qint64 lastActivity = 0;
    };

    void tryListen();
    void onNewConnection();
    void onReadyRead(QTcpSocket *s);
    void handleLine(QTcpSocket *s, Session &st, const QByteArray &line);
    void reply(QTcpSocket *s, const QByteArray &text);
    void closeSession(QTcpSocket *s);
    void dropIdle();

    QTcpServer server_;
    quint16 port_;
    QString user_;
    QString password_;
    std::function<bool()> online_;
    Log log_;
    QHash<QTcpSocket *, Session> sessions_;
    QTimer *retry_ = nullptr;
    QTimer *idle_ = nullptr;
    bool bindFailureLogged_ = false;
};
