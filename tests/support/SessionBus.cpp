/*
 * Runs a private dbus-daemon for tests and a recording notification server on it.
 * PrivateSessionBus writes a config for a socket in its temporary folder, starts the daemon and
 * keeps the address the daemon prints; connect opens named connections to it. NotifyRecorder
 * exports an object with the Notifications interface on its own thread, records each Notify call
 * under a mutex, and can send ActionInvoked or NotificationClosed signals. WaitProcessing runs the
 * event loop until a condition holds.
 */
#include "SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <atomic>

namespace {
// %1 becomes the socket path. The policy lets any connection own any name and send to or eavesdrop
// on any destination.
const char *const kConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:path=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";
}

PrivateSessionBus::PrivateSessionBus()
{
    const QString socket = dir_.filePath(QStringLiteral("bus"));
    QFile conf(dir_.filePath(QStringLiteral("bus.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write(QString::fromLatin1(kConfig).arg(socket).toUtf8());
    conf.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    // Waits up to five seconds, in 100 ms steps, for the line that --print-address writes.
    QDeadlineTimer deadline(5000);
    while (!daemon_.canReadLine() && !deadline.hasExpired())
        daemon_.waitForReadyRead(100);
    const QString printed = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (printed.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(daemon_.readAllStandardError());
        return;
    }
    address_ = printed;
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (daemon_.state() != QProcess::NotRunning) {
        // Asks the daemon to end first, and kills it only if it has not exited within three
        // seconds.
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(2000);
        }
    }
}

QDBusConnection PrivateSessionBus::connect(const QString &name) const
{
    return QDBusConnection::connectToBus(address_, name);
}

// Q_CLASSINFO names the D-Bus interface, so ExportAllSlots exposes the public slots below as that
// interface's methods.
class NotifyRecorderObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotifyRecorderObject(NotifyRecorder *owner) : owner_(owner) {}

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        // id starts at 0 and is assigned inside record.
        NotifyCall call{appName, replacesId, icon, summary, body, actions, hints, timeout, 0};
        owner_->record(call);
        return call.id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // The non-const reference parameters become further out values of the reply, after the
    // returned name.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("xr tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("recorder");
    }
    void CloseNotification(uint) {}

private:
    NotifyRecorder *owner_;
};

NotifyRecorder::NotifyRecorder(const PrivateSessionBus &bus)
{
    static std::atomic<int> counter{0};
    // Qt keys connections by name, so a counter gives each recorder its own connection.
    connectionName_ = QStringLiteral("xr-notify-recorder-%1").arg(counter++);
    QDBusConnection c = bus.connect(connectionName_);
    if (!c.isConnected())
        return;
    object_ = new NotifyRecorderObject(this);
    // The object lives on thread_, so bus calls are handled there while the test thread blocks;
    // that is why record and calls lock m_.
    object_->moveToThread(&thread_);
    thread_.start();
    // ok_ is true only when both the object path and the service name are registered.
    ok_ = c.registerObject(QStringLiteral("/org/freedesktop/Notifications"), object_,
                           QDBusConnection::ExportAllSlots) &&
          c.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

NotifyRecorder::~NotifyRecorder()
{
    {
        // The scope releases this handle before disconnectFromBus.
        QDBusConnection c(connectionName_);
        c.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
    // The object is deleted only after its thread has finished.
    delete object_;
}

void NotifyRecorder::record(NotifyCall &call)
{
    std::lock_guard lock(m_);
    // A non-zero replacesId keeps the id being replaced; otherwise the next counter value is
    // given, so two fresh calls get consecutive ids.
    call.id = call.replacesId ? call.replacesId : nextId_++;
    calls_.append(call);
}

QList<NotifyCall> NotifyRecorder::calls() const
{
    std::lock_guard lock(m_);
    return calls_;
}

void NotifyRecorder::emitSignal(const QString &name, const QVariantList &args)
{
    QDBusMessage s = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                QStringLiteral("org.freedesktop.Notifications"), name);
    s.setArguments(args);
    QDBusConnection(connectionName_).send(s);
}

void NotifyRecorder::click(uint id, const QString &action) { emitSignal(QStringLiteral("ActionInvoked"), {id, action}); }

void NotifyRecorder::close(uint id) { emitSignal(QStringLiteral("NotificationClosed"), {id, uint(2)}); }

bool WaitProcessing(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(ms);
    // Processes events for up to 20 ms, then sleeps 10 ms, until cond holds; returns false once ms
    // has passed.
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

#include "SessionBus.moc"
