#pragma once
// rasc.exe / rasd.exe stand-ins: "dial" or "hang up" the store's Internet
// connection. After XR_SIM_DIAL_MS milliseconds (default 3000, the time a modem
// takes) the connected state file temp\online.state is created or removed; then
// the program ends. Both take no arguments, like the real ones.
#include "StandIn.h"

#include <QDir>
#include <QThread>

inline int runDialler(bool connect)
{
    const QString program = connect ? QStringLiteral("rasc.exe") : QStringLiteral("rasd.exe");
    standin::logLine(program, connect ? QStringLiteral("набираю номер...") : QStringLiteral("разрываю соединение..."));
    QThread::msleep(ulong(standin::envInt("XR_SIM_DIAL_MS", 3000)));
    if (connect) {
        QDir().mkpath(QStringLiteral("temp"));
        QFile f(standin::kOnlineState);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            standin::logLine(program, QStringLiteral("ошибка: не могу создать ") + standin::kOnlineState);
            return 1;
        }
        f.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n");
        standin::logLine(program, QStringLiteral("подключение к Интернету установлено"));
    } else {
        if (QFile::exists(standin::kOnlineState) && !QFile::remove(standin::kOnlineState)) {
            standin::logLine(program, QStringLiteral("ошибка: не могу удалить ") + standin::kOnlineState);
            return 1;
        }
        standin::logLine(program, QStringLiteral("подключение к Интернету разорвано"));
    }
    return 0;
}
