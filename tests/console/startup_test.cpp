// The real console started in a temporary store folder.
#include "DBF.h"
#include "StoreFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Name of the entry file that the console copies from the store folder into the startup folder.
const QString kStartupEntry = QStringLiteral("xr_interface.desktop");
// Forwards to StoreFolder::waitFor; its result tells whether cond became true within ms
// milliseconds.
bool waitFor(const std::function<bool()> &cond, int ms) { return StoreFolder::waitFor(cond, ms); }
} // namespace

TEST(Startup, FreshStoreCreatesCashBookAndRunsQuietly)
{
    StoreFolder store;
    auto p = store.start();
    // The cash book file appearing is the sign that the console got through its start.
    ASSERT_TRUE(waitFor([&] { return store.exists(QStringLiteral("base/kassbook.dbf")); }, 5000));
    QThread::msleep(1500); // past the one-second start of the pollers
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_TRUE(store.terminate(*p)) << "terminate.txt ends the console";
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(store.messages().isEmpty()) << "no config.ini means defaults, without a message";

    const QByteArray book = store.read(QStringLiteral("base/kassbook.dbf"));
    // The table uses the dBASE layout: a 32-byte header plus 32 bytes for each of 9 fields is 320,
    // plus one terminator gives the header length of 321. That length is stored little-endian at
    // bytes 8 and 9. The file is one byte longer, 322, so it holds no 901-byte record.
    ASSERT_EQ(book.size(), 322);
    EXPECT_EQ(uchar(book[0]), 3);
    EXPECT_EQ(uchar(book[8]) | uchar(book[9]) << 8, 321);
    EXPECT_EQ(uchar(book[10]) | uchar(book[11]) << 8, 901);
    // FieldInfo counts from 1: indices 1 and 9 are the first and last of the 9 fields.
    TDBF t;
    t.SetTableName(store.path(QStringLiteral("base/kassbook.dbf")));
    t.Open();
    EXPECT_EQ(t.FieldCount(), 9);
    EXPECT_EQ(t.FieldInfo(1).Name, QStringLiteral("KKM"));
    EXPECT_EQ(t.FieldInfo(9).Name, QStringLiteral("TOBASE"));
    t.Close();
}

TEST(Startup, ExistingCashBookAndOddSettingsAreLeftAlone)
{
    StoreFolder store;
    // This content is not a table. It must come back byte for byte, so an existing cash book is
    // never rewritten.
    const QByteArray odd("not really a table, but the console must not look at it");
    store.write(QStringLiteral("base/kassbook.dbf"), odd);
    // A non-numeric port must neither stop the start nor produce a message.
    store.write(QStringLiteral("config.ini"), "[FTP]\r\nPort=abc\r\nHost=127.0.0.1\r\n");
    auto p = store.start();
    QThread::msleep(1500);
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_TRUE(store.terminate(*p));
    EXPECT_EQ(store.read(QStringLiteral("base/kassbook.dbf")), odd);
    EXPECT_TRUE(store.messages().isEmpty());
}

TEST(Startup, MissingBaseFolderEndsWithTheMessage)
{
    StoreFolder store(false);
    // Here the console is expected to end without terminate.txt and to report that it cannot
    // create base\kassbook.dbf.
    auto p = store.start();
    ASSERT_TRUE(StoreFolder::waitEnd(*p, 10000)) << "the console must end by itself";
    EXPECT_TRUE(store.messages().contains(QStringLiteral("Не могу создать файл base\\kassbook.dbf!!!")))
        << store.messages().join(QLatin1Char('|')).toStdString();
}

TEST(Startup, UnreadableConfigShowsItsMessageAndGoesOn)
{
    StoreFolder store;
    // A folder named config.ini cannot be read as a settings file.
    QDir(store.path()).mkdir(QStringLiteral("config.ini"));
    auto p = store.start();
    QThread::msleep(1500);
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_TRUE(store.terminate(*p));
    EXPECT_TRUE(store.messages().contains(QStringLiteral("Не могу загрузить настройки из config.ini")));
}

TEST(Startup, SecondInstanceEndsFirstKeepsRunning)
{
    StoreFolder first, second;
    auto a = first.start();
    ASSERT_TRUE(waitFor([&] { return first.exists(QStringLiteral("base/kassbook.dbf")); }, 5000));
    // The second console starts in a different store folder, yet it must end by itself while the
    // first keeps running.
    auto b = second.start();
    EXPECT_TRUE(StoreFolder::waitEnd(*b, 10000)) << "the second console must end by itself";
    QThread::msleep(300);
    EXPECT_EQ(a->state(), QProcess::Running);
    EXPECT_TRUE(first.terminate(*a));
}

TEST(Startup, StartupEntryCopiedOnceThenLeftAlone)
{
    StoreFolder store;
    const QString entry = QDir(store.startupDir()).filePath(kStartupEntry);
    ASSERT_FALSE(QFile::exists(entry));
    auto p = store.start();
    // Waits for the copy, whose content must equal the store's own entry file.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(entry); }, 5000));
    EXPECT_TRUE(store.terminate(*p));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), store.read(kStartupEntry));
    f.close();

    // An entry the user changed stays as it is.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("changed by the administrator");
    f.close();
    p = store.start();
    QThread::msleep(1500);
    EXPECT_TRUE(store.terminate(*p));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("changed by the administrator"));
}

TEST(Startup, TerminateFileLeftBehindEndsEveryStart)
{
    StoreFolder store;
    // An empty terminate.txt that is present before the start ends the console each time and is
    // never removed.
    store.write(QStringLiteral("terminate.txt"), QByteArray());
    auto p = store.start();
    EXPECT_TRUE(StoreFolder::waitEnd(*p, 5000));
    EXPECT_TRUE(store.exists(QStringLiteral("terminate.txt"))) << "the console never deletes it";
}
