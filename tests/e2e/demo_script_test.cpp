// scripts/demo --screenshot: a picture only of a console that shows its filled lists;
// otherwise a failure that says why (another console, lists not filled, no ICMP).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct DemoRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the demo against this build, optionally under a wrapper command.
DemoRun runDemo(const QStringList &args, const QStringList &wrapper = {},
                const QList<QPair<QString, QString>> &vars = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XR_BUILD_DIR"), QDir(QStringLiteral(XR_BIN_DIR "/..")).absolutePath());
    for (const auto &[name, value] : vars)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    const QStringList command = wrapper + QStringList{QStringLiteral(XR_SOURCE_DIR "/scripts/demo")} + args;
    p.start(command.first(), command.mid(1));
    DemoRun r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("the demo did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Whether this user may open an ICMP socket, as the console and the demo check it.
bool icmpPermitted()
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import socket, sys\n"
                                                  "for k in (socket.SOCK_RAW, socket.SOCK_DGRAM):\n"
                                                  "    try:\n"
                                                  "        socket.socket(socket.AF_INET, k, socket.IPPROTO_ICMP).close(); sys.exit(0)\n"
                                                  "    except OSError: pass\n"
                                                  "sys.exit(1)\n")});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// Whether one of these programs runs in `folder` (its current folder lies there), so
// programs of other stores on this machine do not count.
bool anyRunning(const QStringList &names, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        const QString cwd = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd"));
        if (names.contains(QFileInfo(exe).fileName()) && !root.isEmpty() && cwd.startsWith(root))
            return true;
    }
    return false;
}

// The console and the stand-ins the demo started in `folder` have ended within a few seconds.
bool demoProgramsEnded(const QString &folder)
{
    const QStringList names{QStringLiteral("xr_interface.exe"), QStringLiteral("roraveza.exe"),
                            QStringLiteral("xrrupdater.exe")};
    for (int i = 0; i < 50 && anyRunning(names, folder); ++i)
        QThread::msleep(200);
    return !anyRunning(names, folder);
}

class DemoScript : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString shot() const { return tmp.filePath(QStringLiteral("shot.png")); }
    QStringList args() const
    {
        return {QStringLiteral("--screenshot"), shot(), QStringLiteral("--store"), tmp.filePath(QStringLiteral("store"))};
    }
};

} // namespace

TEST_F(DemoScript, AnotherConsoleOnTheMachineIsNamedAndNoPictureSaved)
{
    // Another console: any process whose executable is called xr_interface.exe.
    const QString folder = tmp.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), folder + QStringLiteral("/xr_interface.exe")));
    QProcess other;
    other.setWorkingDirectory(folder);
    other.start(folder + QStringLiteral("/xr_interface.exe"), {QStringLiteral("120")});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 pid = other.processId();

    const DemoRun r = runDemo(args());
    other.kill();
    other.waitForFinished();

    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("another console is running: process %1 in %2")
                                   .arg(pid)
                                   .arg(QFileInfo(folder).canonicalFilePath())))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(shot()));
}

TEST_F(DemoScript, IcmpNotPermittedIsExplained)
{
    // Without CAP_NET_RAW, in a network namespace of its own (where no group may open
    // a ping socket), the demo's user may not send ICMP.
    if (::geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "needs root and network namespaces to take ICMP away from the demo";
    const DemoRun r = runDemo(args(), {QStringLiteral("unshare"), QStringLiteral("--net"), QStringLiteral("--"),
                                       QStringLiteral("setpriv"), QStringLiteral("--bounding-set"),
                                       QStringLiteral("-net_raw")});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ICMP is not permitted")) &&
                r.err.contains(QStringLiteral("net.ipv4.ping_group_range=\"0 2147483647\"")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(shot()));
}

TEST_F(DemoScript, ListsNotFilledInTimeFailWithoutPicture)
{
    if (!icmpPermitted())
        GTEST_SKIP() << "this user may not send ICMP; the demo refuses before it starts the console";
    // The console needs more than a second to start its monitor and the modules.
    const DemoRun r = runDemo(args(), {}, {{QStringLiteral("XR_DEMO_WAIT"), QStringLiteral("1")}});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the status lists were not filled within 1 s"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(shot()));
    EXPECT_TRUE(demoProgramsEnded(tmp.path()));
}

TEST_F(DemoScript, FilledWindowIsSaved)
{
    if (!icmpPermitted())
        GTEST_SKIP() << "this user may not send ICMP; the demo refuses before it starts the console";
    const DemoRun r = runDemo(args());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("demo: screenshot of the main window: ") + shot())) << r.out.toStdString();
    // The window with its texts, not an empty screen of one colour.
    const QImage picture(shot());
    ASSERT_FALSE(picture.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 16);
    EXPECT_TRUE(demoProgramsEnded(tmp.path()));
}
