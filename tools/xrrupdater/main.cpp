// xrrupdater.exe stand-in: the updater module. It idles; when update\go.txt (an
// update announced by the exchange module) has stood for XR_SIM_UPDATE_DONE_MS
// milliseconds of online time (default 20000), the "download" is done and the file
// is removed. Offline time does not count. Ends when terminate.txt appears or on
// SIGTERM / SIGINT. XR_SIM_TICK_MS sets how often it looks (default 500).
#include "ProgramOptions.h"
#include "StandIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QTimer>

namespace {
const QString kProgram = QStringLiteral("xrrupdater.exe");
const QString kGo = QStringLiteral("update/go.txt");
} // namespace

int main(int argc, char **argv)
{
    if (const auto rc = xr::platform::AnswerHelpOrVersion(argc, argv, "xrrupdater.exe",
            "Usage: xrrupdater.exe [--help | --version]\n"
            "Stand-in of the store's updater module, for the demo and the tests: runs in its\n"
            "store folder; when update/go.txt has stood for XR_SIM_UPDATE_DONE_MS milliseconds\n"
            "of online time (default 20000) it removes the file. Ends when terminate.txt\n"
            "appears or on SIGTERM/SIGINT. Logs to roraveza.log (XR_SIM_LOG).\n"))
        return *rc;
    QCoreApplication app(argc, argv);
    standin::installStopSignals();
    QDir().mkpath(QStringLiteral("temp"));
    QLockFile lock(QStringLiteral("temp/xrrupdater.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        standin::logLine(kProgram, QStringLiteral("в этой папке уже работает модуль обновлений, выхожу"));
        return 1;
    }
    const int tickMs = qMax(10, standin::envInt("XR_SIM_TICK_MS", 500));
    const qint64 doneMs = standin::envInt("XR_SIM_UPDATE_DONE_MS", 20000);
    standin::logLine(kProgram, QStringLiteral("запущен"));

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 downloaded = -1; // online time spent on the current update; -1: none seen
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (standin::stopSignalled() || standin::terminateRequested()) {
            timer.stop();
            standin::logLine(kProgram, standin::stopSignalled() ? QStringLiteral("получен сигнал завершения, выхожу")
                                                                : QStringLiteral("найден terminate.txt, выхожу"));
            QCoreApplication::quit();
            return;
        }
        const qint64 now = clock.elapsed();
        const qint64 dt = now - last;
        last = now;
        if (!QFile::exists(kGo)) {
            downloaded = -1;
            return;
        }
        if (downloaded < 0) {
            downloaded = 0;
            standin::logLine(kProgram, QStringLiteral("найдено обновление (update\\go.txt)"));
        }
        if (!standin::isOnline())
            return;
        downloaded += dt;
        if (downloaded >= doneMs) {
            if (QFile::remove(kGo)) {
                standin::logLine(kProgram, QStringLiteral("обновление скачано, update\\go.txt удалён"));
                downloaded = -1;
            }
        }
    });
    timer.start(tickMs);
    return app.exec();
}
