/*
 * Connects the main window's event log to three outlets. Each new log line is appended to a
 * day-based journal, alerts from the rules object go to the desktop notifier, and the tray icon
 * shows the status lines. Start must come first: it sets the journal day and restores today's tail
 * into the log. Each supervisor or mail tick asks the rules for alerts, sends and logs them, then
 * journals whatever the log gained. Notification handles are remembered, so that a register's
 * later alert can replace its "не отвечает" one and a click opens the right window.
 */
#include "AlertCenter.h"

#include "DesktopNotifier.h"

namespace al = xr::alerts;

namespace {
constexpr int kTrayLookEvery = 60; // supervisor ticks between looks for a tray that came late
}

TAlertCenter::TAlertCenter(const TSettings &settings, const QString &journalFolder,
                           xr::services::TDesktopNotifier *notifier, Actions actions, QObject *parent)
    : QObject(parent), settings_(settings), journal_(journalFolder), actions_(std::move(actions)), notifier_(notifier)
{
    // The notifier is reparented, so it is deleted with this object. Its unavailability reason is
    // only stored, because the slot has no event log at hand; the next supervisor tick logs it.
    if (notifier_) {
        notifier_->setParent(this);
        connect(notifier_, &xr::services::TDesktopNotifier::Activated, this, &TAlertCenter::activated);
        connect(notifier_, &xr::services::TDesktopNotifier::Unavailable, this,
                [this](const QString &reason) { unavailable_ = reason; });
    }
    tray_ = new TTrayIcon(this);
    connect(tray_, &TTrayIcon::ShowRequested, this, [this] {
        if (actions_.showMain)
            actions_.showMain();
    });
    connect(tray_, &TTrayIcon::ExitRequested, this, [this] {
        if (actions_.exit)
            actions_.exit();
    });
}

TAlertCenter::~TAlertCenter() = default;

void TAlertCenter::Start(xr::activity::EventLog &log, const QDateTime &now)
{
    journalDay_ = now.date();
    journal_.RemoveOld(journalDay_);
    log.Restore(journal_.Tail(now.date()));
    if (notifier_)
        notifier_->Probe();
    else
        log.Add(QStringLiteral("Уведомления на рабочем столе выключены ([Notify] Enabled=0 в config.ini)"), now);
    tray_->ShowWhereAvailable();
    Journal(log);
}

bool TAlertCenter::Journal(xr::activity::EventLog &log)
{
    bool failed = false;
    for (const auto &entry : log.TakeAdded()) {
        if (entry.when.date() != journalDay_) { // a console running past midnight keeps 90 days too
            journalDay_ = entry.when.date();
            journal_.RemoveOld(journalDay_);
        }
        const QString failure = journal_.Append(entry.event, entry.when);
        if (!failure.isEmpty()) {
            log.Add(failure, entry.when); // journalled by a later call, if it works again
            failed = true;
        }
    }
    return failed;
}

bool TAlertCenter::send(xr::activity::EventLog &log, const QList<al::Alert> &alerts)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const al::Alert &a : alerts) {
        if (!notifier_)
            continue; // switched off: the event log said so at start
        log.Add(QStringLiteral("Уведомление: ") + a.summary, now);
        // One key per register, e.g. store 3, register 2 gives 32. A replacing alert takes the
        // stored handle out, so the earlier notification is replaced; the value is 0 when there is
        // none.
        const int key = a.store * 10 + a.reg;
        const quint64 replaces = a.replacesDown ? downHandle_.take(key) : 0;
        const quint64 handle = notifier_->Notify(
            a.summary, a.body, replaces,
            a.target == al::Target::Mailbox ? QStringLiteral("Открыть почту") : QStringLiteral("Показать"));
        if (a.kind == al::Kind::RegisterDown)
            downHandle_.insert(key, handle);
        // Remembers where a click on this notification should lead.
        target_.insert(handle, a.target);
    }
    // True only when alerts were sent and so added to the log.
    return notifier_ && !alerts.isEmpty();
}

void TAlertCenter::activated(quint64 handle)
{
    // A handle missing from target_ falls back to the main window.
    const auto &action = target_.value(handle, al::Target::MainWindow) == al::Target::Mailbox ? actions_.openMailbox
                                                                                             : actions_.showMain;
    if (action)
        action();
}

bool TAlertCenter::SupervisorTick(xr::activity::EventLog &log, const TMonitorSnapshot &state, bool exchangeRunning,
                                  bool updaterRunning, const QStringList &systemLines,
                                  const QStringList &registerLines, const QStringList &unsentReportDates,
                                  const QDateTime &now)
{
    bool grew = false;
    if (!unavailable_.isEmpty()) {
        log.Add(QStringLiteral("Уведомления на рабочем столе недоступны: ") + unavailable_, now);
        unavailable_.clear();
        grew = true;
    }
    // Pass alerts are asked for once per new pass count and only after a complete sweep. A new
    // pass seen while the sweep is incomplete is tried again on the next tick.
    if (state.Passes != passesSeen_ && state.SweepComplete) {
        passesSeen_ = state.Passes;
        grew |= send(log, rules_.OnPass(settings_, state.PosStatus, now));
    }
    grew |= send(log, rules_.OnModules(exchangeRunning, updaterRunning, now));
    if (unsentReportDates != reportDateTexts_) { // parsed again only when the list changed
        reportDateTexts_ = unsentReportDates;
        reportDates_.clear();
        for (const QString &d : unsentReportDates)
            reportDates_.append(al::TableDate(d));
    }
    // Reports are judged as waiting over a day against now, and the rules also learn whether the
    // internet is connected.
    grew |= send(log, rules_.OnReports(al::WaitingOverADay(reportDates_, now),
                                       state.InternetState == kInternetConnected, now));

    tray_->Update(al::Tray(systemLines, registerLines));
    if (++trayChecks_ >= kTrayLookEvery) {
        trayChecks_ = 0;
        tray_->ShowWhereAvailable();
    }
    // Journal comes first in the expression, so it runs even when grew is already true.
    return Journal(log) || grew;
}

bool TAlertCenter::MailCounted(xr::activity::EventLog &log, const al::UnreadMail &mail, const QDateTime &now)
{
    const bool grew = send(log, rules_.OnUnread(mail.count, mail.newestSubject, now));
    return Journal(log) || grew;
}
