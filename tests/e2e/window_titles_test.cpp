// The console on a real X display (Xvfb, xcb platform): the window title the window
// system gets is exactly the caption, nothing appended to it.
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Runs xwininfo on the given display, with DISPLAY set only for the child, and returns its listing
// of the whole window tree. Callers only search the text with contains, so an empty result from a
// display that is not up yet simply reads as not found.
QString windowTree(const QString &display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(WindowTitles, TheWindowSystemSeesExactlyTheCaption)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "Xvfb or xwininfo missing";
    // The display number comes from the process id and falls between :90 and :489, so parallel
    // runs on one machine seldom pick the same display; for example, pid 12345 gives 12345 % 400 =
    // 345, which is display :435.
    const QString display = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 400);
    QProcess x;
    x.start(xvfb, {display, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24")});
    ASSERT_TRUE(x.waitForStarted(5000));
    ASSERT_TRUE(StoreFolder::waitFor([&] { return windowTree(display).contains(QStringLiteral("Root window")); }, 10000));

    StoreFolder store;
    auto console = store.start({QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display});
    // xwininfo prints each window name in double quotes, so including the quotes matches the whole
    // title exactly rather than a prefix of a longer one.
    const QString caption = QStringLiteral("\"XR Report Interface v." XR_FILE_VERSION "\"");
    const bool shown = StoreFolder::waitFor([&] { return windowTree(display).contains(caption); }, 15000);
    const QString tree = windowTree(display);
    // The state is read before terminating so the failure message can say whether the console was
    // still running.
    const bool running = console->state() == QProcess::Running;
    store.terminate(*console);
    x.terminate();
    x.waitForFinished(3000);

    EXPECT_TRUE(shown) << "console " << (running ? "running" : "ended")
                       << " (another console on this machine ends it); windows:\n" << tree.toStdString();
    // The title must carry no suffix joined after an em dash.
    EXPECT_FALSE(tree.contains(QStringLiteral("— XR Report Interface"))) << tree.toStdString();
}

} // namespace
