/*
 * Shows desktop notifications through asynchronous D-Bus calls and maps the server's ids to
 * handles of its own. Notify hands out a handle at once. send issues the call, and its reply
 * records handle and id in serverId_ and handleOf_, then sends whatever was queued in waiting_ for
 * that handle. A notification that replaces one still in flight is held until the earlier id is
 * known, so the server receives the id to replace. Server signals reach the caller through
 * handleOf_, and every failure goes through fail, which emits Unavailable only the first time.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace xr::services {

namespace {
const QString kInterface = kNotifyService;

// The session bus only when this session names one: an unset address would make the
// bus library start a bus of its own (autolaunch), which the console must not do.
bool sessionBusConfigured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QString errorText(const QDBusError &e)
{
    return e.name().isEmpty() ? e.message() : e.name();
}
} // namespace

// Without a configured bus, a connection looked up by a fixed name is used instead of the session
// bus; unless such a named connection exists, it is not connected, so calls go through fail.
TDesktopNotifier::TDesktopNotifier(const QString &icon, QObject *parent)
    : TDesktopNotifier(sessionBusConfigured() ? QDBusConnection::sessionBus()
                                              : QDBusConnection(QStringLiteral("xr-no-bus")),
                       icon, parent)
{
}

TDesktopNotifier::TDesktopNotifier(const QDBusConnection &bus, const QString &icon, QObject *parent)
    : QObject(parent), bus_(bus), icon_(icon)
{
    // Both signal subscriptions are made only here. connected() also rechecks the connection on
    // each call, so a bus lost later counts as unavailable.
    haveBus_ = bus_.isConnected();
    if (haveBus_) {
        bus_.connect(kNotifyService, kNotifyPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
        bus_.connect(kNotifyService, kNotifyPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onClosed(uint, uint)));
    }
}

QString TDesktopNotifier::IconFor(const QString &programFolder)
{
    // ".svg" is tried before ".png". A file found is sent as an absolute file URL; otherwise the
    // theme name is sent.
    for (const char *ext : {".svg", ".png"}) {
        const QString file = QDir(programFolder).filePath(kAppIconName + QLatin1String(ext));
        if (QFileInfo(file).isFile())
            return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
    }
    return kAppIconName;
}

bool TDesktopNotifier::connected() const { return haveBus_ && bus_.isConnected(); }

void TDesktopNotifier::fail(const QString &reason)
{
    // reported_ is never reset, so Unavailable is emitted at most once per object, even if later
    // calls fail for another reason.
    if (reported_)
        return;
    reported_ = true;
    emit Unavailable(reason);
}

void TDesktopNotifier::Probe()
{
    if (!connected()) {
        fail(QStringLiteral("нет сеансовой шины D-Bus"));
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kInterface,
                                                             QStringLiteral("GetServerInformation"));
    // The call times out after 5000 ms. The watcher is a child of this object and deletes itself
    // after the reply.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        if (w->isError())
            fail(QStringLiteral("служба ") + kNotifyService + QStringLiteral(" не отвечает (") +
                 errorText(w->error()) + QLatin1Char(')'));
        w->deleteLater();
    });
}

quint64 TDesktopNotifier::Notify(const QString &summary, const QString &body, quint64 replaces,
                                 const QString &actionLabel)
{
    // Handles start at 1 and only grow, which leaves 0 free to mean that a notification replaces
    // nothing.
    const quint64 handle = nextHandle_++;
    if (!connected()) {
        fail(QStringLiteral("нет сеансовой шины D-Bus"));
        return handle;
    }
    inFlight_.insert(handle);
    // A handle is in inFlight_ only between its send and its reply. Example: Notify(A) returns 1
    // and sends A. Notify(B, 1) arrives before the reply, returns 2 and queues B under 1. When 1's
    // reply brings server id 7, B is sent with replaces id 7.
    if (replaces && inFlight_.contains(replaces)) {
        // The one it replaces has no id yet: wait for it, so that it is replaced, not doubled.
        waiting_.insert(replaces, [=, this] { send(handle, summary, body, replaces, actionLabel); });
        return handle;
    }
    send(handle, summary, body, replaces, actionLabel);
    return handle;
}

void TDesktopNotifier::send(quint64 handle, const QString &summary, const QString &body, quint64 replaces,
                            const QString &actionLabel)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kInterface, QStringLiteral("Notify"));
    QStringList actions;
    if (!actionLabel.isEmpty())
        actions << QStringLiteral("default") << actionLabel;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("xr_interface"));
    // The replaces id is 0 when the earlier handle has no server id (failed, closed or never
    // sent), so the server shows a new notification. An expire timeout of -1 leaves the duration
    // to the server.
    call << kAppName << uint(serverId_.value(replaces, 0)) << icon_ << summary << body << actions << hints
         << int(-1);
    ++pending_;
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    // pending_ and inFlight_ are updated whether or not the reply failed, so neither keeps a stale
    // entry for this handle.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handle](QDBusPendingCallWatcher *w) {
        --pending_;
        inFlight_.remove(handle);
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            fail(QStringLiteral("служба ") + kNotifyService + QStringLiteral(" не отвечает (") +
                 errorText(reply.error()) + QLatin1Char(')'));
        } else {
            const uint id = reply.value();
            serverId_.insert(handle, id);
            handleOf_.insert(id, handle);
        }
        // Queued notifications are sent even when this reply failed; they then go out with
        // replaces id 0.
        const auto later = waiting_.values(handle);
        waiting_.remove(handle);
        for (const auto &sendNow : later)
            sendNow();
        w->deleteLater();
    });
}

void TDesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    // The signal goes to every client of the server: only our own notifications count.
    const auto it = handleOf_.constFind(id);
    // "default" is the action key that send puts before the label.
    if (it != handleOf_.constEnd() && action == QStringLiteral("default"))
        emit Activated(it.value());
}

void TDesktopNotifier::onClosed(uint id, uint)
{
    // A closed notification cannot be clicked any more; its id may be given out again.
    const quint64 handle = handleOf_.take(id);
    if (handle)
        serverId_.remove(handle);
}

} // namespace xr::services
