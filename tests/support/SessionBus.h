#pragma once
// A private D-Bus session bus of the test (Debian's dbus-daemon on a socket file in a
// temporary folder, so a network namespace does not hide it) and a notification
// server on it that records every Notify call, on a thread of its own so that it
// answers while the test waits.
#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool ok() const { return !address_.isEmpty(); }
    QString error() const { return error_; }
    // "unix:path=..." for DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return address_; }
    // A connection of the test to this bus (one per name).
    QDBusConnection connect(const QString &name) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0; // the id the server answered
};

class NotifyRecorderObject;

// org.freedesktop.Notifications on the given bus; ids count from 1, a replacing call
// keeps the id it replaces.
class NotifyRecorder {
public:
    explicit NotifyRecorder(const PrivateSessionBus &bus);
    ~NotifyRecorder();
    bool ok() const { return ok_; }
    QList<NotifyCall> calls() const;
    // Sends ActionInvoked(id, action) as the server does when a notification is clicked.
    void click(uint id, const QString &action = QStringLiteral("default"));
    // Sends NotificationClosed(id, 2) (dismissed by the user).
    void close(uint id);

private:
    friend class NotifyRecorderObject;
    void record(NotifyCall &call);
    void emitSignal(const QString &name, const QVariantList &args);

    QString connectionName_;
    QThread thread_;
    NotifyRecorderObject *object_ = nullptr;
    bool ok_ = false;
    mutable std::mutex m_;
    QList<NotifyCall> calls_;
    uint nextId_ = 1;
};

// Skips the test when the machine has no dbus-daemon to start.
#define SKIP_WITHOUT_BUS(bus)                                                                                          \
    if (!(bus).ok())                                                                                                   \
    GTEST_SKIP() << "no dbus-daemon: " << (bus).error().toStdString()

// Waits until cond() holds, running this thread's events meanwhile; false on timeout.
bool WaitProcessing(const std::function<bool()> &cond, int ms);
