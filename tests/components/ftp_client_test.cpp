// TFtpClient against a real FTP server (pyftpdlib) and against peers that misbehave.
#include "NetTestSupport.h"
#include "TFtpClient.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Points the client at the local server and sets connect and read timeouts of 3000 ms.
void setUp(TFtpClient &ftp, int port, const QString &user = "xr", const QString &password = "qz") {
    ftp.Host = "127.0.0.1";
    ftp.Port = port;
    ftp.Username = user;
    ftp.Password = password;
    ftp.ConnectTimeout = 3000;
    ftp.ReadTimeout = 3000;
}

struct LoginCase {
    const char *name;
    // Selects how the test server behaves. The value is passed unchanged to FtpServer.
    const char *mode;
    const char *user;
    const char *password;
    bool connected;
    int replyCode;              // reply code of the error when refused
    QStringList commands;       // what the server must have received, in order
};
// Makes gtest print a case by its name.
void PrintTo(const LoginCase &c, std::ostream *os) { *os << c.name; }


class FtpLogin : public testing::TestWithParam<LoginCase> {};

TEST_P(FtpLogin, DialogueAndResult) {
    const LoginCase &c = GetParam();
    FtpServer server(c.mode);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TFtpClient ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.Username = c.user;
    ftp.Password = c.password;
    // code stays -1 unless Connect throws.
    int code = -1;
    try {
        ftp.Connect();
    } catch (const EFtpError &e) {
        code = e.ReplyCode;
    }
    EXPECT_EQ(ftp.Connected(), c.connected);
    if (!c.connected) {
        EXPECT_EQ(code, c.replyCode);
    }
    // Disconnect is called whether or not login succeeded. Afterwards the client must report that
    // it is not connected.
    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());
    QStringList expected = c.commands;
    // Only a session that logged in sends QUIT when it disconnects.
    if (c.connected)
        expected << "QUIT";
    // The server may not have logged QUIT yet when the client has closed.
    QStringList got = server.commands();
    // Polls up to 50 times at 20 ms, about 1 s, until the server has logged at least as many
    // commands as expected.
    for (int i = 0; i < 50 && got.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        got = server.commands();
    }
    // The whole sequence must match in order, so an extra or reordered command fails the test.
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Server, FtpLogin,
    testing::Values(
        LoginCase{"accepted", "normal", "xr", "qz", true, 0,
                  {"USER xr", "PASS qz", "TYPE I", "SYST"}},
        LoginCase{"wrong_password", "normal", "xr", "wrong", false, 530, {"USER xr", "PASS wrong"}},
        LoginCase{"unknown_user", "normal", "nobody", "qz", false, 530, {"USER nobody", "PASS qz"}},
        LoginCase{"user_accepted_without_password", "user230", "xr", "", true, 0,
                  {"USER xr", "TYPE I", "SYST"}},
        LoginCase{"syst_not_understood", "syst500", "xr", "qz", true, 0,
                  {"USER xr", "PASS qz", "TYPE I", "SYST"}},
        LoginCase{"type_refused", "type502", "xr", "qz", false, 502,
                  {"USER xr", "PASS qz", "TYPE I"}},
        LoginCase{"multi_line_greeting", "multiline", "xr", "qz", true, 0,
                  {"USER xr", "PASS qz", "TYPE I", "SYST"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FtpClient, ClosedPortIsRefused) {
    TFtpClient ftp;
    setUp(ftp, ClosedPort());
    try {
        ftp.Connect();
        FAIL() << "connect to a closed port succeeded";
    } catch (const EFtpError &e) {
        // With no server to answer, there is no FTP reply, and the reply code is 0.
        EXPECT_EQ(e.ReplyCode, 0);
    }
    EXPECT_FALSE(ftp.Connected());
}

TEST(FtpClient, SilentServerTimesOutAndClosesTheConnection) {
    SilentServer silent;
    TFtpClient ftp;
    setUp(ftp, silent.port());
    ftp.ReadTimeout = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ftp.Connect(), EFtpError);
    // Bounded by the read timeout, not by the server: a generous margin catches a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(ftp.Connected());
    // The silent server must see the client close the connection, not merely stop using it.
    EXPECT_TRUE(silent.pendingConnectionClosedByClient());
}

TEST(FtpClient, AbortCheckEndsTheWait) {
    SilentServer silent;
    TFtpClient ftp;
    setUp(ftp, silent.port());
    ftp.ReadTimeout = 60000;
    const auto start = std::chrono::steady_clock::now();
    // The abort check turns true after 200 ms. The read timeout is set to 60 s, so finishing under
    // 5 s shows that the abort check, not the timeout, ended the wait.
    ftp.AbortCheck = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200); };
    EXPECT_THROW(ftp.Connect(), EFtpError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(ftp.Connected());
}

TEST(FtpClient, LineBreakInCredentialsIsRefusedBeforeAnythingIsSent) {
    FtpServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // A line break in either the user name or the password must be refused.
    for (const auto &[user, password] : {std::pair<QString, QString>{"xr\r\nDELE x", "qz"},
                                         std::pair<QString, QString>{"xr", "qz\nDELE x"}}) {
        TFtpClient ftp;
        setUp(ftp, server.port(), user, password);
        EXPECT_THROW(ftp.Connect(), EFtpError);
        EXPECT_FALSE(ftp.Connected());
    }
    // The server's log is empty, so not even USER was sent for either pair.
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST(FtpClient, HostNameIsLookedUp) {
    FtpServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TFtpClient ftp;
    setUp(ftp, server.port());
    ftp.Host = "localhost"; // may resolve to ::1 first, where nothing listens
    // Connect throws if it fails, which would fail the test here.
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
}

TEST(FtpClient, ServerGoneAfterLoginIsNotConnected) {
    FtpServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TFtpClient ftp;
    setUp(ftp, server.port());
    ftp.Connect();
    ASSERT_TRUE(ftp.Connected());
    // The server is killed after login. Connected() is then polled up to 100 times at 20 ms, about
    // 2 s, until it reports the loss.
    server.kill();
    bool connected = true;
    for (int i = 0; i < 100 && connected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connected = ftp.Connected();
    }
    EXPECT_FALSE(connected);
    ftp.Disconnect(); // QUIT to a closed peer: no error, no hang
}

TEST(FtpClient, BadHostOrPortFails) {
    // An empty host, port 0, and port 70000 (above 65535) must each throw, and the client must
    // report that it is not connected afterwards.
    for (const auto &[host, port] : {std::pair<QString, int>{"", 21},
                                     std::pair<QString, int>{"127.0.0.1", 0},
                                     std::pair<QString, int>{"127.0.0.1", 70000}}) {
        TFtpClient ftp;
        setUp(ftp, port);
        ftp.Host = host;
        EXPECT_THROW(ftp.Connect(), EFtpError) << host.toStdString() << ":" << port;
        EXPECT_FALSE(ftp.Connected());
    }
}

} // namespace
