#include "Connection.h"

#include "ExchangeContract.h"

#include <QTimer>

namespace xr::connection {

namespace {

const QString Stars = QStringLiteral("*********************"); // 21 asterisks

QStringList busyLines()
{
    return {QStringLiteral("Работа с подключениями еще не закончена."), QStringLiteral("Попробуйте позднее..")};
}

QStringList dialFailedLines()
{
    return {QStringLiteral("Ошибка: 666 :** Не могу найти rasc.exe! ***"),
            QStringLiteral("Попробуйте подключиться через значек MTS на рабочем столе."),
            QStringLiteral("Сообщите об этой проблеме Системному Администратору.")};
}

QStringList hangUpFailedLines()
{
    return {QStringLiteral("Ошибка: 777 :** Не могу найти rasd.exe! ***"),
            QStringLiteral("Попробуйте просто отключить телефон (модем) от компьютера."),
            QStringLiteral("В появившемся окне об ошибке нажмите \"Отмена\""),
            QStringLiteral("Сообщите об этой проблеме Системному Администратору.")};
}

// Appends the announcement, starts the program and, when it cannot run, the failure lines.
QStringList run(QStringList lines, const QString &program, const StartProgram &start,
                const QStringList &failure)
{
    if (!start || !start(program))
        lines << failure;
    return lines;
}

} // namespace

bool DialerBusy(const QStringList &processNames)
{
    return processNames.contains(exchange::DialProgram, Qt::CaseSensitive) ||
           processNames.contains(exchange::HangUpProgram, Qt::CaseSensitive);
}

QStringList Connect(const QStringList &processNames, const StartProgram &start)
{
    if (DialerBusy(processNames))
        return busyLines();
    return run({QStringLiteral("Пробую подключиться...")}, exchange::DialProgram, start, dialFailedLines());
}

QStringList Disconnect(const QStringList &processNames, const StartProgram &start)
{
    if (DialerBusy(processNames))
        return busyLines();
    return run({QStringLiteral("Пробую отключиться...")}, exchange::HangUpProgram, start, hangUpFailedLines());
}

QStringList AutoConnect(const QStringList &processNames, const StartProgram &start)
{
    if (DialerBusy(processNames))
        return {};
    return run({Stars, QStringLiteral("Программе необходимо подключиться к интернету."),
                QStringLiteral("Пробую подключиться автоматически..")},
               exchange::DialProgram, start, dialFailedLines());
}

QStringList AutoDisconnect(const QStringList &processNames, const StartProgram &start)
{
    if (DialerBusy(processNames))
        return {};
    return run({Stars, QStringLiteral("Подключение к Интернету пока не требуется."),
                QStringLiteral("Пробую отключиться автоматически...")},
               exchange::HangUpProgram, start, hangUpFailedLines());
}

// ---- Timer state ----------------------------------------------------------------

void TimerState::Start()
{
    if (!running) {
        running = true;
        ++starts;
    }
}

void TimerState::SetInterval(int ms)
{
    if (ms == interval)
        return;
    interval = ms;
    if (running)
        ++starts;
}

void ConnectionTimers::SuspendAutoDisconnect()
{
    DisconnectT.Stop();
    DisconnectT.SetInterval(DisconnectDesignInterval);
}

void ConnectionTimers::RequestAutoConnect()
{
    if (connecttimer.interval == ConnectHeld)
        return;
    connecttimer.SetInterval(ConnectRequested);
    connecttimer.Start();
    SuspendAutoDisconnect();
}

void ConnectionTimers::IdleAction(bool connected)
{
    connecttimer.SetInterval(ConnectReleased);
    if (connected && !DisconnectT.running) {
        DisconnectT.SetInterval(DisconnectIdle);
        DisconnectT.Start();
    }
}

void ConnectionTimers::Apply(supervision::TimerAction action, bool connected)
{
    switch (action) {
    case supervision::TimerAction::None:
        break;
    case supervision::TimerAction::SuspendAutoDisconnect:
        SuspendAutoDisconnect();
        break;
    case supervision::TimerAction::RequestAutoConnect:
        RequestAutoConnect();
        break;
    case supervision::TimerAction::Idle:
        IdleAction(connected);
        break;
    }
}

void ConnectionTimers::AutoConnectTick()
{
    connecttimer.Stop();
    connecttimer.SetInterval(ConnectHeld);
}

void ConnectionTimers::AutoDisconnectTick() { DisconnectT.Stop(); }

void ApplyTimerState(const TimerState &state, QTimer &timer)
{
    if (!state.running) {
        if (timer.isActive())
            timer.stop();
        if (timer.interval() != state.interval)
            timer.setInterval(state.interval);
        return;
    }
    // QTimer::setInterval restarts an active timer, as a changed interval does here.
    if (timer.interval() != state.interval)
        timer.setInterval(state.interval);
    if (!timer.isActive())
        timer.start();
}

void ConnectionTimers::ApplyTo(QTimer &connect, QTimer &disconnect) const
{
    ApplyTimerState(connecttimer, connect);
    ApplyTimerState(DisconnectT, disconnect);
}

} // namespace xr::connection
