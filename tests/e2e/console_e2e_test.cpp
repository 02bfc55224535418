// The real console in a temporary store folder, beside stand-ins for the exchange
// module, the updater and the dialler, a real FTP server on 127.0.0.1 and registers on
// loopback addresses. What it shows is read from its UI dump.
#include "CodePage.h"
#include "DBF.h"
#include "NetTestSupport.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray cp1251(const QString &s) { return *xr::platform::encode(s, xr::platform::CodePage::Win1251); }

// WriteFlagTable writes one row per flag with the flag in field `flagField`; the field number
// differs between mail_down.dbf and mail_up.dbf.
void mailTable(const StoreFolder &store, const QString &name, int flagField, const QStringList &flags)
{
    WriteFlagTable(store.path(name), flagField, flags);
}

void makeFolders(const StoreFolder &store)
{
    for (const char *d : {"temp", "update", "mail", "mail/download", "mail/upload"})
        QDir(store.path()).mkpath(QLatin1String(d));
}

} // namespace

TEST(ConsoleEndToEnd, ShowsModulesRegistersInternetAndHints)
{
    // The server's port goes into config.ini, so the Internet check logs in and ListBox3 can show
    // "Интернет ПОДКЛЮЧЕН".
    FtpServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error().toStdString();
    StoreFolder store;
    makeFolders(store);
    // Dir2_POS lists a register although no Dir2 is set, so entry 2 has no FTP directory and keeps
    // the name "Магазин ХР", while Mag1_Name renames entry 1.
    store.write(QStringLiteral("config.ini"),
                cp1251(QStringLiteral("[FTP]\r\nHost=127.0.0.1\r\nPort=%1\r\nDir1=store1\r\n"
                                      "[Base]\r\nMag1_Name=Тестовый магазин\r\n"
                                      "[Dir1_POS]\r\nPOS01=127.0.0.1\r\nPOS02=127.0.0.2\r\n"
                                      "[Dir2_POS]\r\nPOS01=127.0.0.3\r\n")
                           .arg(ftp.port())));
    store.standIn(QStringLiteral("roraveza.exe"), QStringLiteral("sleep 60"));
    store.standIn(QStringLiteral("xrrupdater.exe"), QStringLiteral("sleep 60"));
    // Two rows, of which the console counts one as unread, as the expected p1 text below shows.
    mailTable(store, QStringLiteral("base/mail_down.dbf"), 4, {QStringLiteral("1"), QStringLiteral("0")});

    auto p = store.start();
    const QStringList modulesOn{QStringLiteral("Модуль обмена ВКЛЮЧЕН"), QStringLiteral("Модуль обновлений ВКЛЮЧЕН"),
                                QStringLiteral("Интернет ПОДКЛЮЧЕН")};
    EXPECT_TRUE(StoreFolder::waitFor([&] { return store.shown(QStringLiteral("ListBox3")) == modulesOn; }, 15000))
        << store.shown(QStringLiteral("ListBox3")).join(QLatin1Char('|')).toStdString();
    // One start each means the console later found the modules running and did not start them
    // again.
    EXPECT_EQ(store.starts(QStringLiteral("roraveza.exe")), 1) << "started once, then seen running";
    EXPECT_EQ(store.starts(QStringLiteral("xrrupdater.exe")), 1);

    // Entry 2 has no FTP directory: its register is never pinged and shows unreachable.
    EXPECT_TRUE(StoreFolder::waitFor([&] { return store.shown(QStringLiteral("ListBox1")).size() == 3; }, 10000));
    // ListBox1 lists entry 1's registers first, then entry 2's.
    const QStringList regs = store.shown(QStringLiteral("ListBox1"));
    ASSERT_EQ(regs.size(), 3);
    EXPECT_EQ(regs[2], QStringLiteral("Магазин ХР касса POS1 (127.0.0.3) НЕ ДОСТУПНА"));
    EXPECT_TRUE(regs[0].startsWith(QStringLiteral("Тестовый магазин касса POS1 (127.0.0.1) "))) << regs[0].toStdString();
    EXPECT_TRUE(regs[1].startsWith(QStringLiteral("Тестовый магазин касса POS2 (127.0.0.2) "))) << regs[1].toStdString();
    // Without root the ping may fail, so only the prefixes are checked in that case.
    if (::geteuid() == 0) { // raw ICMP needs root here; loopback answers
        EXPECT_TRUE(regs[0].endsWith(QStringLiteral("включена")));
        EXPECT_TRUE(regs[1].endsWith(QStringLiteral("включена")));
    }

    // The p1 dump joins the text, a colour and a third field ("hand" here, "arrow" for the other
    // texts) with '|'.
    const QString unread = QStringLiteral("У Вас имеется 1 непрочитанное сообщениe.|#ff0000|hand");
    EXPECT_TRUE(StoreFolder::waitFor([&] { return store.shown(QStringLiteral("p1")) == QStringList{unread}; }, 5000))
        << store.shown(QStringLiteral("p1")).join(QLatin1Char('|')).toStdString();
    // While temp/getmail.txt exists, p1 warns that mail is downloading; removing it brings back
    // the unread text.
    store.write(QStringLiteral("temp/getmail.txt"), QByteArray());
    EXPECT_TRUE(StoreFolder::waitFor(
        [&] {
            return store.shown(QStringLiteral("p1")) ==
                   QStringList{QStringLiteral("Не отключайтесь от интернета! Закачиваются почтовые сообщения!|#ff0000|arrow")};
        },
        5000));
    QFile::remove(store.path(QStringLiteral("temp/getmail.txt")));
    EXPECT_TRUE(StoreFolder::waitFor([&] { return store.shown(QStringLiteral("p1")) == QStringList{unread}; }, 5000));

    const QString events = store.shown(QStringLiteral("ListBox2")).join(QLatin1Char('\n'));
    EXPECT_TRUE(events.contains(QStringLiteral("Интернет ПОДКЛЮЧЕН"))) << events.toStdString();
    // The event log names the file with a backslash path.
    EXPECT_TRUE(events.contains(QStringLiteral("temp\\getmail.txt"))) << events.toStdString();
    EXPECT_TRUE(store.terminate(*p));
    EXPECT_TRUE(store.messages().isEmpty()) << store.messages().join(QLatin1Char('|')).toStdString();
}

TEST(ConsoleEndToEnd, UnsentMailDialsUpOnceWhileOffline)
{
    StoreFolder store;
    makeFolders(store);
    // The FTP port is closed, so the Internet check fails and the console counts as offline.
    store.write(QStringLiteral("config.ini"),
                QStringLiteral("[FTP]\r\nHost=127.0.0.1\r\nPort=%1\r\n").arg(ClosedPort()).toLatin1());
    store.standIn(QStringLiteral("roraveza.exe"), QStringLiteral("sleep 60"));
    store.standIn(QStringLiteral("xrrupdater.exe"), QStringLiteral("sleep 60"));
    store.standIn(QStringLiteral("rasc.exe"));
    // Field 3 of mail_up.dbf holds one row the console counts as unsent.
    mailTable(store, QStringLiteral("base/mail_up.dbf"), 3, {QStringLiteral("0"), QStringLiteral("1")});

    auto p = store.start();
    EXPECT_TRUE(StoreFolder::waitFor([&] { return store.starts(QStringLiteral("rasc.exe")) >= 1; }, 8000));
    // More poller ticks pass while the mail stays unsent; the dialler must still have started only
    // once.
    QThread::msleep(4000); // several more poller ticks with the mail still unsent
    EXPECT_EQ(store.starts(QStringLiteral("rasc.exe")), 1);
    EXPECT_EQ(store.shown(QStringLiteral("p1")),
              QStringList{QStringLiteral("У Вас имеется 1 неотправленное сообщениe.|#ff0000|arrow")});
    EXPECT_EQ(store.shown(QStringLiteral("lbLog")),
              (QStringList{QStringLiteral("*********************"),
                           QStringLiteral("Программе необходимо подключиться к интернету."),
                           QStringLiteral("Пробую подключиться автоматически..")}));
    // The dump of connecttimer is its interval in milliseconds (600000) followed by its state.
    EXPECT_EQ(store.shown(QStringLiteral("connecttimer")), QStringList{QStringLiteral("600000 stopped")});
    EXPECT_TRUE(store.terminate(*p));
}
