// The real console in a network namespace of the test, on a private session bus with a
// notification server that records what it is told: a register taken off the network
// is told after three passes and told again when it is back, in place of the first
// notice; new mail shows its subject; the day's journal comes back after a restart.
#include "CodePage.h"
#include "DbfFixture.h"
#include "Journal.h"
#include "NetTestSupport.h"
#include "SessionBus.h"
#include "StoreFixture.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace {
QByteArray cp1251(const QString &s) { return *xr::platform::encode(s, xr::platform::CodePage::Win1251); }

// Every row gets the same file name, date and two "0" fields, so rows differ only by subject;
// called a second time with the old subject plus a new one, the table grows by one row and the
// console should tell only that new subject.
void mailDown(const StoreFolder &store, const QStringList &subjects)
{
    dbftest::Rows rows;
    for (const QString &subject : subjects)
        rows << QStringList{QStringLiteral("messg00001.zip"), QStringLiteral("13.12.2026"), subject, QStringLiteral("0"),
                            QStringLiteral("0")};
    // The 5 is the field count and matches the five strings in each row.
    dbftest::WriteTextTable(store.path(QStringLiteral("base/mail_down.dbf")), 5, rows);
}

// Keeps the order of the calls, so the list serves both the exact-order check and the failure
// messages.
QStringList summaries(const QList<NotifyCall> &calls)
{
    QStringList out;
    for (const NotifyCall &c : calls)
        out.append(c.summary);
    return out;
}

// Returns the first call with exactly this summary, or nullptr; the pointer refers into the list
// passed in, so a kept pointer is valid only while that list lives, which is why the checks after
// the waits work on the local copy `calls`.
const NotifyCall *find(const QList<NotifyCall> &calls, const QString &summary)
{
    for (const NotifyCall &c : calls)
        if (c.summary == summary)
            return &c;
    return nullptr;
}
} // namespace

TEST(AlertsEndToEnd, RegisterOffTheNetworkMailAndJournal)
{
    PrivateSessionBus bus;
    SKIP_WITHOUT_BUS(bus);
    NotifyRecorder server(bus);
    ASSERT_TRUE(server.ok());
    NetNs ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespaces not available: " << ns.error().toStdString();
    // Loopback by single addresses, so that one register can leave the network.
    ASSERT_TRUE(ns.exec({"ip", "addr", "del", "127.0.0.1/8", "dev", "lo"})) << ns.error().toStdString();
    ASSERT_TRUE(ns.exec({"ip", "addr", "add", "127.0.0.1/32", "dev", "lo"}));
    ASSERT_TRUE(ns.exec({"ip", "addr", "add", "127.0.0.2/32", "dev", "lo"}));

    StoreFolder store;
    for (const char *d : {"temp", "update", "mail", "mail/download", "mail/upload"})
        QDir(store.path()).mkpath(QLatin1String(d));
    // 127.0.0.3 is never there: a register that never answered is nobody's news.
    store.write(QStringLiteral("config.ini"),
                cp1251(QStringLiteral("[FTP]\r\nHost=127.0.0.1\r\nPort=1\r\nDir1=store1\r\n"
                                      "[Dir1_POS]\r\nPOS01=127.0.0.1\r\nPOS02=127.0.0.2\r\nPOS03=127.0.0.3\r\n")));
    // Both modules run `sleep 120`, longer than all the waits below together (20 + 10 + 30 + 15
    // s), so the console sees them running throughout.
    store.standIn(QStringLiteral("roraveza.exe"), QStringLiteral("sleep 120"));
    store.standIn(QStringLiteral("xrrupdater.exe"), QStringLiteral("sleep 120"));
    // One old message exists before the console starts, so it is the baseline and must not produce
    // a notice; only the row added later does.
    mailDown(store, {QStringLiteral("Старое")});
    // The console's notices go to the recorder only through this bus address.
    const QStringList env{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address()};

    // The launcher runs the console inside the namespace, so its pings see the /32 addresses set
    // up above.
    auto p = store.start(env, ns.launcher());
    // The trailing space lets the same prefix be checked against "включена", the notice body and
    // the journal line.
    const QString pos2 = QStringLiteral("Магазин ХР касса POS2 (127.0.0.2) ");
    // POS2 must first be seen reachable, because a register that never answered gets no notice
    // when it is missing.
    ASSERT_TRUE(StoreFolder::waitFor(
        [&] { return store.shown(QStringLiteral("ListBox1")).contains(pos2 + QStringLiteral("включена")); }, 20000))
        << store.shown(QStringLiteral("ListBox1")).join(QLatin1Char('|')).toStdString();

    // The address removal and the second mail row happen together, so both notices are awaited in
    // the same run.
    ASSERT_TRUE(ns.exec({"ip", "addr", "del", "127.0.0.2/32", "dev", "lo"}));
    mailDown(store, {QStringLiteral("Старое"), QStringLiteral("Акция <скидки>")});
    EXPECT_TRUE(StoreFolder::waitFor([&] { return find(server.calls(), QStringLiteral("Новое сообщение")); }, 10000));
    // Three passes of about 3.5 s each.
    ASSERT_TRUE(StoreFolder::waitFor([&] { return find(server.calls(), QStringLiteral("Касса 2 не отвечает")); }, 30000))
        << summaries(server.calls()).join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(ns.exec({"ip", "addr", "add", "127.0.0.2/32", "dev", "lo"}));
    ASSERT_TRUE(
        StoreFolder::waitFor([&] { return find(server.calls(), QStringLiteral("Касса 2 снова на связи")); }, 15000));

    // A copy taken now is compared with the call count after the restart.
    const QList<NotifyCall> calls = server.calls();
    // Exactly three calls in this order: one mail notice, and one notice each for down and back.
    EXPECT_EQ(summaries(calls), (QStringList{QStringLiteral("Новое сообщение"), QStringLiteral("Касса 2 не отвечает"),
                                             QStringLiteral("Касса 2 снова на связи")}));
    const NotifyCall *mail = find(calls, QStringLiteral("Новое сообщение"));
    // The subject's angle brackets arrive escaped, as the notification body is treated as markup.
    EXPECT_EQ(mail->body, QStringLiteral("Акция &lt;скидки&gt;"));
    EXPECT_EQ(mail->actions, (QStringList{QStringLiteral("default"), QStringLiteral("Открыть почту")}));
    const NotifyCall *down = find(calls, QStringLiteral("Касса 2 не отвечает"));
    const NotifyCall *back = find(calls, QStringLiteral("Касса 2 снова на связи"));
    EXPECT_TRUE(down->body.startsWith(pos2 + QStringLiteral("не отвечает с "))) << down->body.toStdString();
    // A replacesId of 0 asks for a new notice; the "back" notice carries the id of the "down"
    // notice, so the server replaces it instead of showing a second one.
    EXPECT_EQ(down->replacesId, 0u);
    EXPECT_EQ(back->replacesId, down->id);
    for (const NotifyCall &c : calls) {
        EXPECT_EQ(c.appName, QStringLiteral("XR Report Interface"));
        EXPECT_EQ(c.icon, QStringLiteral("xr-report-interface"));
    }

    // Every line of the event log is in today's journal.
    const QString journal = QString::fromUtf8(
        store.read(QStringLiteral("journal/") + xr::services::TJournal::FileName(QDate::currentDate())));
    EXPECT_TRUE(journal.contains(QStringLiteral(" Уведомление: Касса 2 не отвечает\n"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(pos2 + QStringLiteral("НЕ ДОСТУПНА\n")));
    EXPECT_TRUE(store.terminate(*p));
    EXPECT_TRUE(store.messages().isEmpty()) << store.messages().join(QLatin1Char('|')).toStdString();

    // A restart shows the day's history in the event log before anything new happens.
    auto again = store.start(env, ns.launcher());
    EXPECT_TRUE(StoreFolder::waitFor(
        [&] {
            const QString shown = store.shown(QStringLiteral("ListBox2")).join(QLatin1Char('\n'));
            return shown.contains(QStringLiteral("Уведомление: Касса 2 снова на связи"));
        },
        10000))
        << store.shown(QStringLiteral("ListBox2")).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(store.terminate(*again));
    // The restart replays the journal into ListBox2 but must send no further calls.
    EXPECT_EQ(server.calls().size(), calls.size()) << "a restart tells nothing again";
}

// Notifications switched off in config.ini: nothing reaches the server, the event log
// says so; no session bus at all: the console runs and says that once.
TEST(AlertsEndToEnd, SwitchedOffOrNoBus)
{
    PrivateSessionBus bus;
    SKIP_WITHOUT_BUS(bus);
    NotifyRecorder server(bus);
    // Each case gives the config.ini contents, the environment the console gets and the event log
    // line expected once.
    const struct {
        const char *name;
        QByteArray ini;
        QStringList env;
        QString logged;
    } cases[] = {
        {"switched off", "[Notify]\r\nEnabled=0\r\n", {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address()},
         QStringLiteral("Уведомления на рабочем столе выключены ([Notify] Enabled=0 в config.ini)")},
        {"no bus", "", {QStringLiteral("DBUS_SESSION_BUS_ADDRESS="), QStringLiteral("XDG_RUNTIME_DIR=/nonexistent")},
         QStringLiteral("Уведомления на рабочем столе недоступны: нет сеансовой шины D-Bus")},
    };
    // Each case uses a fresh store folder, so its event log and journal start empty.
    for (const auto &c : cases) {
        StoreFolder store;
        store.write(QStringLiteral("config.ini"), c.ini);
        store.standIn(QStringLiteral("roraveza.exe"), QStringLiteral("sleep 60"));
        store.standIn(QStringLiteral("xrrupdater.exe"), QStringLiteral("sleep 60"));
        auto p = store.start(c.env);
        EXPECT_TRUE(StoreFolder::waitFor(
            [&] {
                const QStringList shown = store.shown(QStringLiteral("ListBox2"));
                // Log lines carry text before the message, so the match is on the end of the line.
                return std::any_of(shown.begin(), shown.end(), [&](const QString &l) { return l.endsWith(c.logged); });
            },
            10000))
            << c.name << ": " << store.shown(QStringLiteral("ListBox2")).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(store.terminate(*p)) << c.name;
        const QStringList shown = store.shown(QStringLiteral("ListBox2"));
        // Exactly one matching line: the condition is logged once, not again on later ticks.
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](const QString &l) { return l.endsWith(c.logged); }), 1)
            << c.name;
    }
    // Neither case may reach the recorder, although in the "no bus" case the console was given no
    // address for it.
    EXPECT_TRUE(server.calls().isEmpty());
}
