/*
 * Runs the demo's outage schedule against a start time kept in a file, so the schedule survives
 * restarts of the module. The constructor reads the environment knobs; MayRun is asked once before
 * work begins, and Start then polls tick every 500 ms. tick takes the chosen register off the
 * network or brings it back, and ends the application with code 3 when the exchange outage window
 * opens. applyRegister changes the register's loopback address with the ip tool, and only inside a
 * private network namespace.
 */
#include "Outages.h"

#include "StandIn.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
const QString kStartFile = QStringLiteral("temp/sim_start.txt");
const QString kProgram = QStringLiteral("roraveza.exe");

QString address(int pos) { return QStringLiteral("127.0.0.%1").arg(pos); }

// Looks for the exact "inet ADDR/32" line of `ip -o addr show dev lo`; when ip cannot run, the
// output is empty and the answer is false.
bool onLoopback(const QString &addr)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("dev"),
                                   QStringLiteral("lo")});
    ip.waitForFinished(5000);
    return QString::fromUtf8(ip.readAllStandardOutput()).contains(QStringLiteral("inet ") + addr + QStringLiteral("/32"));
}
} // namespace

Outages::Outages()
{
    using standin::envInt;
    pos_ = envInt("XR_SIM_POS_OFF", 0);
    // envInt already turns negatives into the default, so this leaves pos_ in 0..4, where 0 means
    // no register outage.
    if (pos_ > 4)
        pos_ = 0;
    posAfter_ = envInt("XR_SIM_POS_OFF_AFTER_MS", int(posAfter_));
    posFor_ = envInt("XR_SIM_POS_OFF_MS", int(posFor_));
    exchangeAfter_ = envInt("XR_SIM_EXCHANGE_OFF_AFTER_MS", 0);
    exchangeFor_ = envInt("XR_SIM_EXCHANGE_OFF_MS", int(exchangeFor_));
    connect(&timer_, &QTimer::timeout, this, &Outages::tick);
}

qint64 Outages::Elapsed()
{
    QFile f(kStartFile);
    // A readable start time gives the age of the simulation; otherwise the file is written with
    // the current time and 0 is returned, so the schedule counts from this call.
    if (f.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 began = f.readAll().trimmed().toLongLong(&ok);
        if (ok)
            return QDateTime::currentMSecsSinceEpoch() - began;
    }
    // temp may not exist yet on a first run.
    QDir().mkpath(QStringLiteral("temp"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    return 0;
}

void Outages::Forget() { QFile::remove(kStartFile); }

bool Outages::PrivateNetwork()
{
    const QString mine = QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget();
    const QString machine = QFileInfo(QStringLiteral("/proc/1/ns/net")).symLinkTarget();
    // Compares the network-namespace links of this process and PID 1; when either cannot be read,
    // the namespace is not treated as private.
    return !mine.isEmpty() && !machine.isEmpty() && mine != machine;
}

bool Outages::MayRun()
{
    // With nothing scheduled, Elapsed is not called, so no start file is created.
    if (exchangeAfter_ <= 0 && pos_ == 0)
        return true;
    const qint64 t = Elapsed();
    tick(); // the register follows its schedule also while the module is down
    // The window is half-open: with after 30000 and for 60000, the module is down from 30 s up to,
    // but not including, 90 s.
    const bool down = exchangeAfter_ > 0 && t >= exchangeAfter_ && t < exchangeAfter_ + exchangeFor_;
    return !down;
}

void Outages::Start()
{
    if (exchangeAfter_ <= 0 && pos_ == 0)
        return;
    timer_.start(500);
}

void Outages::tick()
{
    const qint64 t = Elapsed();
    if (pos_ > 0)
        applyRegister(t >= posAfter_ && t < posAfter_ + posFor_);
    // timer_ runs only after Start, so during MayRun tick changes only the register, and MayRun
    // reports the outage by returning false.
    if (timer_.isActive() && exchangeAfter_ > 0 && t >= exchangeAfter_ && t < exchangeAfter_ + exchangeFor_) {
        standin::logLine(kProgram, QStringLiteral("модуль обмена останавливается на %1 с (XR_SIM_EXCHANGE_OFF_MS)")
                                       .arg(exchangeFor_ / 1000));
        timer_.stop();
        QCoreApplication::exit(3);
    }
}

void Outages::applyRegister(bool off)
{
    // posState_ starts at -1, so the first call always proceeds; later calls with the same state
    // return at once, so ip and the log lines run only when the state changes.
    if (posState_ == int(off))
        return;
    posState_ = int(off);
    const QString addr = address(pos_);
    if (!PrivateNetwork()) {
        standin::logLine(kProgram, QStringLiteral("касса %1 остается в сети: программа работает не в своем сетевом "
                                                  "пространстве имен (см. README)")
                                       .arg(pos_));
        return;
    }
    // Skips adding an address that is already present.
    if (!off && onLoopback(addr))
        return;
    if (off && !onLoopback(addr)) {
        standin::logLine(kProgram, QStringLiteral("касса %1 остается в сети: адреса %2/32 нет на lo (см. README)")
                                       .arg(pos_)
                                       .arg(addr));
        return;
    }
    // QProcess::execute returns the exit code of ip, or a negative value when ip cannot be started
    // or crashes; either case lands in the failure log line.
    const int rc = QProcess::execute(QStringLiteral("ip"), {QStringLiteral("addr"), off ? QStringLiteral("del") : QStringLiteral("add"),
                                                           addr + QStringLiteral("/32"), QStringLiteral("dev"), QStringLiteral("lo")});
    standin::logLine(kProgram, rc == 0 ? (off ? QStringLiteral("касса %1 (%2) отключена от сети") : QStringLiteral("касса %1 (%2) снова в сети"))
                                             .arg(pos_)
                                             .arg(addr)
                                       : QStringLiteral("касса %1: ip addr не удалось (код %2)").arg(pos_).arg(rc));
}
