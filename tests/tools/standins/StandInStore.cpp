/*
 * Prepares a store folder without the console for the programs under test. The constructor picks a
 * free loopback port and writes a Win1251 config.ini that names it. start() launches programs from
 * the bin folder inside the store with short timing settings, and procs_ keeps ownership of each
 * one. run() and terminate() build on start() to obtain exit results. setOnline() creates or
 * removes temp/online.state, and the destructor kills whatever is still running before the base
 * class removes the folder.
 */
#include "StandInStore.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace {
quint16 freeLoopbackPort()
{
    QTcpServer s;
    // Port 0 lets the system choose; the server closes when s leaves scope, which frees the port
    // for the program that reads config.ini.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
} // namespace

StandInStore::StandInStore(int npos) : StoreFolder(false, false)
{
    port_ = freeLoopbackPort();
    // CRLF lines as in a Windows ini; the second arg() fills NPOS, so npos 3 gives "NPOS=3".
    const QString ini = QStringLiteral("[ftp]\r\nHost=127.0.0.1\r\nport=%1\r\nDir1=store1\r\n"
                                       "[Base]\r\nMag1_Name=Магазин ХР\r\n[pos]\r\nNPOS=%2\r\n")
                            .arg(port_)
                            .arg(npos);
    write(QStringLiteral("config.ini"), *xr::platform::encode(ini, xr::platform::CodePage::Win1251));
    QDir(path()).mkdir(QStringLiteral("temp"));
}

StandInStore::~StandInStore()
{
    // Runs before ~StoreFolder removes the folder, so no started program is still writing into it;
    // each one gets up to 3 s after the kill.
    for (auto &p : procs_) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

void StandInStore::setOnline(bool online) const
{
    if (online)
        write(QStringLiteral("temp/online.state"), "test\n");
    else
        QFile::remove(path(QStringLiteral("temp/online.state")));
}

QProcess *StandInStore::start(const QString &program, const QStringList &env)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    const QStringList quick = {
        "XR_SIM_TICK_MS=30",      "XR_SIM_MAIL_MS=0",       "XR_SIM_RECEIPT_MS=0",  "XR_SIM_SEND_MS=0",
        "XR_SIM_KASSA_MS=0",      "XR_SIM_UPDATE_MS=0",     "XR_SIM_TRANSFER_MS=200", "XR_SIM_REQUEST_MS=200",
        "XR_SIM_HISTORY=0",       "XR_SIM_DIAL_MS=100",     "XR_SIM_UPDATE_DONE_MS=300",
    };
    // quick comes first and every insert replaces an earlier value, so a caller's
    // "XR_SIM_MAIL_MS=100" wins over the default 0.
    for (const QString &kv : quick + env)
        e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    // Set after the caller's settings, so drive C always lies inside the store; an inherited
    // XR_SIM_LOG is dropped.
    e.insert(QStringLiteral("XR_DRIVE_C"), path(QStringLiteral("c")));
    e.remove(QStringLiteral("XR_SIM_LOG"));
    p->setProcessEnvironment(e);
    p->setWorkingDirectory(path());
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QStringLiteral(XR_BIN_DIR "/") + program, {});
    p->waitForStarted(5000);
    procs_.push_back(std::move(p));
    // The raw pointer stays valid until the store is destroyed, because procs_ owns the process.
    return procs_.back().get();
}

int StandInStore::run(const QString &program, const QStringList &env)
{
    QProcess *p = start(program, env);
    // After a 10 s timeout the program keeps running until the destructor kills it.
    if (!p->waitForFinished(10000))
        return -1;
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
}

bool StandInStore::terminate(QProcess *p, int ms)
{
    write(QStringLiteral("terminate.txt"));
    const bool ended = p->waitForFinished(ms);
    QFile::remove(path(QStringLiteral("terminate.txt")));
    // No kill on timeout here, and a crash or a non-zero exit also gives false.
    return ended && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

