#pragma once
// FTP control-connection client: connects, logs in, disconnects.
//
// Blocking POSIX sockets with every wait bounded, so it runs on any thread without an
// event loop. Errors are thrown as EFtpError (with the server's reply code when a reply
// caused them); a failing Connect() closes the connection before it throws.
//
// Connect() performs the log-in dialogue:
//   greeting 220; "USER <user>" -> 230, or 331 then "PASS <password>" -> 230;
//   "TYPE I" -> 200; "SYST" -> 200, 215 or 500. Any other reply fails.
// Multi-line replies ("220-..." continued until "220 ...") are read whole.
// No data connection is ever opened, so Passive only records the transfer mode.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class EFtpError : public std::runtime_error {
public:
    explicit EFtpError(const QString &text, int replyCode = 0)
        : std::runtime_error(text.toStdString()), ReplyCode(replyCode) {}
    int ReplyCode; // 0 when the error was not a server reply
};

struct TFtpReply {
    int Code = 0;
    QStringList Lines; // every line of the reply, without line ends
};

class TFtpClient {
public:
    QString Host;               // host name or address
    int Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
    int ConnectTimeout = 5000;  // ms for name lookup plus TCP connect
    int ReadTimeout = 5000;     // ms for each command's complete reply (and the greeting)
    // Polled while waiting; returning true abandons the wait with EFtpError.
    std::function<bool()> AbortCheck;

    TFtpClient() = default;
    TFtpClient(const TFtpClient &) = delete;
    TFtpClient &operator=(const TFtpClient &) = delete;
    ~TFtpClient();

    // Opens the connection and logs in (see above). An open connection is closed first.
    void Connect();
    // True while a logged-in connection is open and the server has not closed it.
    bool Connected();
    // Sends QUIT (its reply is awaited at most ReadTimeout, errors ignored) and closes.
    void Disconnect();

    const TFtpReply &LastReply() const { return last_; }

private:
    void openSocket();
    void sendCommand(const QByteArray &line);
    const TFtpReply &readReply();
    // Waits until fd is readable (or writable); false when the deadline passed.
    bool waitFor(short events, long long deadlineMs);
    void closeSocket();

    int fd_ = -1;
    bool loggedIn_ = false;
    QByteArray in_;
    TFtpReply last_;
};
