#pragma once
// What the main window tells beyond its own window: the journal of its event log,
// desktop notifications by the alert rules, and the tray icon. The main window feeds
// it once per supervisor and poller tick and tells it how to show itself, open the
// mailbox and end; it reaches into no window.
#include "ActivityLists.h"
#include "Alerts.h"
#include "Journal.h"
#include "MonitorState.h"
#include "TrayIcon.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

namespace xr::services {
class TDesktopNotifier;
}

class TAlertCenter : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showMain;    // show and raise the main window
        std::function<void()> openMailbox; // as "Посмотреть почту"
        std::function<void()> exit;        // as the main window's "Выход"
    };
    // journalFolder: host path of the journal folder. notifier: the notification client
    // (taken over), or null when notifications are switched off.
    TAlertCenter(const TSettings &settings, const QString &journalFolder, xr::services::TDesktopNotifier *notifier,
                 Actions actions, QObject *parent = nullptr);
    ~TAlertCenter() override;

    // At start: old journal files removed, today's last lines put into the event log,
    // the notification service asked for (or its being off logged), the tray icon shown.
    void Start(xr::activity::EventLog &log, const QDateTime &now = QDateTime::currentDateTime());

    // After a supervisor tick: the monitor's state, whether the modules run, the lines
    // the status lists show, the unsent reports' dates. True when the event log grew.
    bool SupervisorTick(xr::activity::EventLog &log, const TMonitorSnapshot &state, bool exchangeRunning,
                        bool updaterRunning, const QStringList &systemLines, const QStringList &registerLines,
                        const QStringList &unsentReportDates, const QDateTime &now = QDateTime::currentDateTime());
    // After a poller tick that counted the unread messages. True when the event log grew.
    bool MailCounted(xr::activity::EventLog &log, const xr::alerts::UnreadMail &mail,
                     const QDateTime &now = QDateTime::currentDateTime());

    // Writes the event log's new lines to the journal (a failure is logged once); true
    // when that failure was logged now.
    bool Journal(xr::activity::EventLog &log);

    TTrayIcon *Tray() const { return tray_; }
    xr::services::TDesktopNotifier *Notifier() const { return notifier_; }

private:
    bool send(xr::activity::EventLog &log, const QList<xr::alerts::Alert> &alerts);
    void activated(quint64 handle);

    const TSettings &settings_;
    xr::services::TJournal journal_;
    Actions actions_;
    xr::alerts::AlertRules rules_;
    xr::services::TDesktopNotifier *notifier_ = nullptr; // null when switched off
    TTrayIcon *tray_ = nullptr;
    int passesSeen_ = 0;
    QString unavailable_;                 // reason to log, set by the notifier
    QHash<int, quint64> downHandle_;      // register key -> its "не отвечает"
    QHash<quint64, xr::alerts::Target> target_;
    int trayChecks_ = 0;
    QDate journalDay_; // day of the last journal line
    QStringList reportDateTexts_; // the unsent reports' dates as last given ...
    QList<QDate> reportDates_;    // ... and as dates
};
