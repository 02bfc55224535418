#pragma once
// Desktop notifications through the freedesktop notification service on the session
// bus (org.freedesktop.Notifications). Every call is asynchronous, so a slow or hung
// server never holds the window thread. Without a session bus or without the service
// nothing fails: Unavailable() is emitted once with the reason and later notifications
// are dropped quietly (the service is still tried, it may come up later).
#include <QDBusConnection>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <functional>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace xr::services {

inline const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString kAppName = QStringLiteral("XR Report Interface");
inline const QString kAppIconName = QStringLiteral("xr-report-interface");

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    // On the session bus, when one is configured for this session (never autolaunched).
    explicit TDesktopNotifier(const QString &icon, QObject *parent = nullptr);
    // On a given connection (tests).
    TDesktopNotifier(const QDBusConnection &bus, const QString &icon, QObject *parent = nullptr);

    // The icon to send: the program's icon file beside it when there is one (as a file
    // URI), else the icon theme name.
    static QString IconFor(const QString &programFolder);

    // Asks the server who it is; Unavailable() when there is no bus or no service.
    void Probe();

    // Shows a notification. summary and body are sent as given (the caller has made the
    // body safe). replaces: the handle of an earlier notification that this one takes
    // the place of (0: none). actionLabel: caption of the default action. Returns this
    // notification's handle (never 0), known at once although the server's id comes later.
    quint64 Notify(const QString &summary, const QString &body, quint64 replaces = 0,
                   const QString &actionLabel = QString());

    // Server ids waiting for Notify replies (tests).
    int Pending() const { return pending_; }

signals:
    // The user clicked the notification (its default action).
    void Activated(quint64 handle);
    // Once: why notifications cannot be shown.
    void Unavailable(const QString &reason);

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void fail(const QString &reason);
    bool connected() const;
    void send(quint64 handle, const QString &summary, const QString &body, quint64 replaces,
              const QString &actionLabel);

    QDBusConnection bus_;
    bool haveBus_ = false;
    QString icon_;
    bool reported_ = false;
    quint64 nextHandle_ = 1;
    int pending_ = 0;
    QHash<quint64, uint> serverId_;  // handle -> server id
    QHash<uint, quint64> handleOf_;  // server id -> handle
    QSet<quint64> inFlight_;         // handles whose server id is not known yet
    // Notifications that replace one still in flight: sent once its id is known.
    QMultiHash<quint64, std::function<void()>> waiting_;
};

} // namespace xr::services
