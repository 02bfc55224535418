#pragma once
// A temporary store folder in which the stand-in programs run, and helpers to
// start them, wait for what they do and read the store's tables.
#include "StoreFixture.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <functional>
#include <memory>
#include <vector>

// A store folder (without the console) configured for the stand-ins: a loopback FTP
// port of its own, one store entry, `npos` registers.
using Rows = QList<QStringList>;

class StandInStore : public StoreFolder {
public:
    explicit StandInStore(int npos = 4);
    ~StandInStore() override; // kills every program it started

    quint16 ftpPort() const { return port_; }
    void setOnline(bool online) const;

    // Starts bin/<program> in the store folder with quick intervals and everything
    // periodic switched off, then the given "KEY=VALUE" settings on top.
    QProcess *start(const QString &program, const QStringList &env = {});
    // Runs a program to its end (rasc.exe, rasd.exe); its exit code, -1 on a hang.
    int run(const QString &program, const QStringList &env = {});
    // Asks the stand-ins to end through terminate.txt; true when p ended cleanly.
    bool terminate(QProcess *p, int ms = 5000);

    QString log() const { return QString::fromUtf8(read(QStringLiteral("roraveza.log"))); }

private:
    quint16 port_ = 0;
    std::vector<std::unique_ptr<QProcess>> procs_;
};

// Polls pred until it holds or ms pass.
inline bool waitFor(const std::function<bool()> &pred, int ms = 8000) { return StoreFolder::waitFor(pred, ms); }
