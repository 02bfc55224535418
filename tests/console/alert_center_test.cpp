// The main window's alert center on a private session bus with a recording server: it
// notifies from the monitor's state, replaces a down notice when the register is back,
// opens the mailbox or the main window on a click, journals every event-log line and
// keeps the tray icon's state; the tray menu shows and ends the main window.
#include "AlertCenter.h"
#include "DesktopNotifier.h"
#include "SessionBus.h"
#include "TrayIcon.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TSettings twoRegisters()
{
    TSettings s;
    s.Mag[1].Name = QStringLiteral("Магазин ХР");
    s.Mag[1].FtpDir = QStringLiteral("store1");
    s.Mag[1].PosDir[1] = QStringLiteral("127.0.0.1");
    s.Mag[1].PosDir[2] = QStringLiteral("127.0.0.2");
    return s;
}

TMonitorSnapshot passed(const TSettings &s, int passNo, bool secondAnswers)
{
    TMonitorSnapshot snap;
    snap.InternetState = kInternetConnected;
    snap.SweepComplete = true;
    snap.Passes = passNo;
    for (int i = 1; i <= 2; ++i)
        snap.PosStatus[1][i] = PosStatusText(s.Mag[1].Name, i, s.Mag[1].PosDir[i], i == 1 || secondAnswers);
    return snap;
}

QStringList registerLines(const TMonitorSnapshot &snap)
{
    return {snap.PosStatus[1][1], snap.PosStatus[1][2]};
}

const QStringList kSystemOk{QStringLiteral("Модуль обмена ВКЛЮЧЕН"), QStringLiteral("Модуль обновлений ВКЛЮЧЕН"),
                            QStringLiteral("Интернет ПОДКЛЮЧЕН")};
} // namespace

TEST(AlertCenter, NotifiesJournalsAndOpensWhatWasClicked)
{
    PrivateSessionBus bus;
    SKIP_WITHOUT_BUS(bus);
    NotifyRecorder server(bus);
    ASSERT_TRUE(server.ok());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    const QDateTime start = QDateTime::currentDateTime();
    {
        xr::services::TJournal earlier(folder); // the day so far, from a run before
        earlier.Append(QStringLiteral("Интернет ПОДКЛЮЧЕН"), start.addSecs(-60));
    }
    int shown = 0, mailbox = 0, exits = 0;
    const TSettings s = twoRegisters();
    TAlertCenter center(s, folder,
                        new xr::services::TDesktopNotifier(bus.connect(QStringLiteral("console")),
                                                           QStringLiteral("xr-report-interface")),
                        {[&] { ++shown; }, [&] { ++mailbox; }, [&] { ++exits; }});
    xr::activity::EventLog log;
    center.Start(log, start);
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines()[0].endsWith(QStringLiteral(" Интернет ПОДКЛЮЧЕН")));

    // Pass 1 both answer; passes 2..4 register 2 does not; pass 5 it is back.
    const bool answers[] = {true, false, false, false, true};
    QDateTime now = start;
    for (int k = 0; k < 5; ++k) {
        now = now.addSecs(4);
        const TMonitorSnapshot snap = passed(s, k + 1, answers[k]);
        center.SupervisorTick(log, snap, true, true, kSystemOk, registerLines(snap), {}, now);
        // The tray follows the register list as the window shows it.
        EXPECT_EQ(center.Tray()->State().ok, answers[k]) << "pass " << k + 1;
        if (k == 0)
            center.MailCounted(log, {1, QStringLiteral("Старое")}, now);
    }
    EXPECT_TRUE(center.Tray()->State().toolTip.startsWith(QStringLiteral("XR Report Interface\n")));
    center.MailCounted(log, {2, QStringLiteral("Акция")}, now.addSecs(1));
    ASSERT_TRUE(WaitProcessing([&] { return server.calls().size() == 3 && center.Notifier()->Pending() == 0; }, 5000));

    const QList<NotifyCall> calls = server.calls();
    QStringList summaries;
    for (const NotifyCall &c : calls)
        summaries.append(c.summary);
    // "снова на связи" waited for the id of the notice it replaces, so it went out last.
    ASSERT_EQ(summaries, (QStringList{QStringLiteral("Касса 2 не отвечает"), QStringLiteral("Новое сообщение"),
                                      QStringLiteral("Касса 2 снова на связи")}));
    EXPECT_EQ(calls[2].replacesId, calls[0].id);
    EXPECT_EQ(calls[1].body, QStringLiteral("Акция"));

    server.click(calls[1].id);
    ASSERT_TRUE(WaitProcessing([&] { return mailbox == 1; }, 5000));
    server.click(calls[2].id);
    ASSERT_TRUE(WaitProcessing([&] { return shown == 1; }, 5000));
    EXPECT_EQ(mailbox, 1);

    // The tray menu: "Показать" shows the main window, "Выход" ends as its exit button.
    EXPECT_EQ(center.Tray()->TrayShow->text(), QStringLiteral("Показать"));
    EXPECT_EQ(center.Tray()->TrayExit->text(), QStringLiteral("Выход"));
    center.Tray()->TrayShow->trigger();
    center.Tray()->TrayExit->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(exits, 1);

    // Every line the event log got, in the journal of the day, in order.
    center.Journal(log);
    QFile f(folder + QLatin1Char('/') + xr::services::TJournal::FileName(start.date()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList journal = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList events;
    for (const QString &line : journal)
        events.append(line.section(QLatin1Char(' '), 2));
    EXPECT_EQ(events, (QStringList{QStringLiteral("Интернет ПОДКЛЮЧЕН"), QStringLiteral("Уведомление: Касса 2 не отвечает"),
                                   QStringLiteral("Уведомление: Касса 2 снова на связи"),
                                   QStringLiteral("Уведомление: Новое сообщение")}));
}

// Switched off: nothing goes to the desktop, the event log says so at start.
TEST(AlertCenter, SwitchedOff)
{
    QTemporaryDir dir;
    int exits = 0;
    TSettings s = twoRegisters();
    s.NotifyEnabled = false;
    TAlertCenter center(s, dir.filePath(QStringLiteral("journal")), nullptr, {{}, {}, [&] { ++exits; }});
    xr::activity::EventLog log;
    center.Start(log);
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines()[0].endsWith(QStringLiteral("Уведомления на рабочем столе выключены ([Notify] Enabled=0 в config.ini)")));
    EXPECT_EQ(center.Notifier(), nullptr);
    center.Tray()->TrayExit->trigger();
    EXPECT_EQ(exits, 1);
}
