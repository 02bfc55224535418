// Desktop notifications over a private session bus: what goes out on Notify, how a
// replacing notification names the one it replaces, clicks on our own notifications
// only, and a missing bus or service told once without failing.
#include "DesktopNotifier.h"
#include "SessionBus.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using xr::services::TDesktopNotifier;

TEST(DesktopNotifier, NotifyReplaceAndClick)
{
    PrivateSessionBus bus;
    SKIP_WITHOUT_BUS(bus);
    NotifyRecorder server(bus);
    ASSERT_TRUE(server.ok());
    TDesktopNotifier n(bus.connect(QStringLiteral("console-1")), QStringLiteral("xr-report-interface"));
    QSignalSpy unavailable(&n, &TDesktopNotifier::Unavailable);
    QSignalSpy activated(&n, &TDesktopNotifier::Activated);
    n.Probe();

    // The replacing one is asked for before the server has answered the first.
    const quint64 down = n.Notify(QStringLiteral("Касса 2 не отвечает"), QStringLiteral("a &amp; b"), 0,
                                  QStringLiteral("Показать"));
    const quint64 back = n.Notify(QStringLiteral("Касса 2 снова на связи"), QStringLiteral("b"), down);
    const quint64 other = n.Notify(QStringLiteral("Новое сообщение"), QStringLiteral("c"));
    ASSERT_TRUE(WaitProcessing([&] { return server.calls().size() == 3 && n.Pending() == 0; }, 5000));

    // The replacing one went out once the first had its id, so it comes last.
    const QList<NotifyCall> calls = server.calls();
    EXPECT_EQ(calls[0].appName, QStringLiteral("XR Report Interface"));
    EXPECT_EQ(calls[0].icon, QStringLiteral("xr-report-interface"));
    EXPECT_EQ(calls[0].summary, QStringLiteral("Касса 2 не отвечает"));
    EXPECT_EQ(calls[0].body, QStringLiteral("a &amp; b"));
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Показать")}));
    EXPECT_EQ(calls[0].timeout, -1);
    EXPECT_EQ(calls[1].summary, QStringLiteral("Новое сообщение"));
    EXPECT_EQ(calls[1].replacesId, 0u);
    EXPECT_NE(calls[1].id, calls[0].id);
    EXPECT_EQ(calls[2].summary, QStringLiteral("Касса 2 снова на связи"));
    EXPECT_EQ(calls[2].replacesId, calls[0].id) << "again on line takes the place of the down notice";
    EXPECT_TRUE(calls[2].actions.isEmpty());

    server.click(calls[1].id);
    server.click(999);                                   // someone else's notification
    server.click(calls[0].id, QStringLiteral("other")); // not the default action
    ASSERT_TRUE(WaitProcessing([&] { return activated.size() >= 1; }, 5000));
    WaitProcessing([] { return false; }, 300);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toULongLong(), other);
    EXPECT_NE(back, down);
    EXPECT_TRUE(unavailable.isEmpty());

    // A closed notification is forgotten: a click on its id is not ours any more.
    server.close(calls[1].id);
    WaitProcessing([] { return false; }, 300);
    server.click(calls[1].id);
    WaitProcessing([] { return false; }, 300);
    EXPECT_EQ(activated.size(), 1);
}

// The bus is there but nobody serves notifications: told once, nothing else happens.
TEST(DesktopNotifier, NoServiceIsToldOnce)
{
    PrivateSessionBus bus;
    SKIP_WITHOUT_BUS(bus);
    TDesktopNotifier n(bus.connect(QStringLiteral("console-2")), QStringLiteral("x"));
    QSignalSpy unavailable(&n, &TDesktopNotifier::Unavailable);
    n.Probe();
    n.Notify(QStringLiteral("a"), QStringLiteral("b"));
    n.Notify(QStringLiteral("c"), QStringLiteral("d"));
    ASSERT_TRUE(WaitProcessing([&] { return n.Pending() == 0 && !unavailable.isEmpty(); }, 5000));
    WaitProcessing([] { return false; }, 200);
    ASSERT_EQ(unavailable.size(), 1);
    EXPECT_TRUE(unavailable[0][0].toString().contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")))
        << unavailable[0][0].toString().toStdString();
}

// No session bus at all (none named for the session): told once, never autolaunched.
TEST(DesktopNotifier, NoBusIsToldOnce)
{
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    {
        TDesktopNotifier n(QStringLiteral("x"));
        QSignalSpy unavailable(&n, &TDesktopNotifier::Unavailable);
        n.Probe();
        EXPECT_NE(n.Notify(QStringLiteral("a"), QStringLiteral("b")), 0u);
        n.Notify(QStringLiteral("c"), QStringLiteral("d"));
        ASSERT_EQ(unavailable.size(), 1);
        EXPECT_EQ(unavailable[0][0].toString(), QStringLiteral("нет сеансовой шины D-Bus"));
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST(DesktopNotifier, IconBesideTheProgramOrTheThemeName)
{
    QTemporaryDir dir;
    EXPECT_EQ(TDesktopNotifier::IconFor(dir.path()), QStringLiteral("xr-report-interface"));
    QFile f(dir.filePath(QStringLiteral("xr-report-interface.svg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(TDesktopNotifier::IconFor(dir.path()),
              QStringLiteral("file://") + dir.filePath(QStringLiteral("xr-report-interface.svg")));
}
