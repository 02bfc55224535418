#pragma once
// Small pieces shared by the stand-ins of the store's outside programs
// (roraveza.exe, xrrupdater.exe, rasc.exe, rasd.exe). Every stand-in works in its
// current folder, which is the store folder.
//
//   temp\online.state   the store's Internet connection is "up" while this file exists;
//                       rasc.exe creates it, rasd.exe removes it, the FTP responder of
//                       roraveza.exe accepts logins only while it exists.
//   terminate.txt       the console's quit file; every long-running stand-in ends when
//                       it appears (and on SIGTERM / SIGINT).
//   roraveza.log        one time-stamped UTF-8 line per action of any stand-in.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdlib>

namespace standin {

inline const QString kOnlineState = QStringLiteral("temp/online.state");
inline const QString kTerminate = QStringLiteral("terminate.txt");

inline bool isOnline() { return QFile::exists(kOnlineState); }
inline bool terminateRequested() { return QFile::exists(kTerminate); }

// An integer knob from the environment; `def` when unset or not a whole number >= 0.
inline int envInt(const char *name, int def)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).trimmed().toInt(&ok);
    return ok && v >= 0 ? v : def;
}

inline QString logFileName()
{
    const QString name = qEnvironmentVariable("XR_SIM_LOG");
    return name.isEmpty() ? QStringLiteral("roraveza.log") : name;
}

// Appends one line "yyyy-MM-dd HH:mm:ss.zzz program: text". The file is opened for
// each line, so it may be removed or rotated while the programs run.
inline void logLine(const QString &program, const QString &text)
{
    QFile f(logFileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + program +
                         QStringLiteral(": ") + text + QLatin1Char('\n');
    f.write(line.toUtf8());
}

// SIGTERM and SIGINT only raise a flag; the event loop polls it and ends cleanly.
inline volatile std::sig_atomic_t g_stopSignal = 0;
inline void onStopSignal(int) { g_stopSignal = 1; }
inline void installStopSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
inline bool stopSignalled() { return g_stopSignal != 0; }

} // namespace standin
