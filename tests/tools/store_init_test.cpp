// xr-store-init: its arguments, the config.ini it writes (read back the way the console
// reads it), the Startup entry, and making and upgrading a store in a scratch folder.
#include "DbfFixture.h"
#include "IniFile.h"
#include "Settings.h"
#include "StoreInit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace xr::storeinit;
using dbftest::readAll;
using dbftest::writeAll;

namespace {

// Checks the store-setup tool through its public steps: ParseArguments turns words into Options or
// an error text, ConfigIni renders Options as config.ini bytes that LoadSettings and TIniFile then
// read back, StartupEntry rewrites the Path and Exec lines of a desktop entry, and Run makes or
// upgrades a store on disk. The StoreInitRun fixture builds a scratch program folder under a
// temporary root. Its run() helper adds --program-dir and the store path before parsing, so each
// Run gets parsed Options and writes its report into strings kept for the checks. words() splits a
// test line on spaces and drops empty pieces, so an empty line gives no arguments.
QStringList words(const char *line) { return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

TEST(StoreInitArguments, GoodArgumentsGiveTheirOptions)
{
    // One accepted command line and the option values it must yield; every row ends in the folder
    // "store", which the loop checks once for all rows.
    struct Case {
        const char *args;
        int registers;
        QStringList addresses;
        int port;
        QString host, ftpDir, name;
        bool upgrade;
    };
    // The first row shows the defaults the other rows depart from: one register, no addresses,
    // port 21, no host, ftp dir store1, the default name and no upgrade. Two --pos with no
    // --registers give 2 registers, so the address count raises the register default, and options
    // may be two words or joined with '='.
    const Case cases[] = {
        {"store", 1, {}, 21, "", "store1", "Магазин ХР", false},
        {"--registers 4 store", 4, {}, 21, "", "store1", "Магазин ХР", false},
        {"--pos 127.0.0.21 --pos 127.0.0.22 store", 2, {"127.0.0.21", "127.0.0.22"}, 21, "", "store1", "Магазин ХР", false},
        {"--registers=3 --pos=127.0.0.11 store", 3, {"127.0.0.11"}, 21, "", "store1", "Магазин ХР", false},
        {"--ftp-host 127.0.0.1 --ftp-port 2121 --ftp-dir mag7 store", 1, {}, 2121, "127.0.0.1", "mag7",
         "Магазин ХР", false},
        {"--store-name Магазин№5 store", 1, {}, 21, "", "store1", "Магазин№5", false},
        {"--upgrade store", 1, {}, 21, "", "store1", "Магазин ХР", true},
        {"--upgrade --program-dir /opt/x store", 1, {}, 21, "", "store1", "Магазин ХР", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const ParseResult r = ParseArguments(words(c.args));
        // ASSERT ends this case at the first refused line and prints the parser's own message.
        ASSERT_TRUE(r.options) << r.error.toStdString();
        EXPECT_EQ(r.options->storeDir, QStringLiteral("store"));
        EXPECT_EQ(r.options->registers, c.registers);
        EXPECT_EQ(r.options->addresses, c.addresses);
        EXPECT_EQ(r.options->ftpPort, c.port);
        EXPECT_EQ(r.options->ftpHost, c.host);
        EXPECT_EQ(r.options->ftpDir, c.ftpDir);
        EXPECT_EQ(r.options->storeName, c.name);
        EXPECT_EQ(r.options->upgrade, c.upgrade);
    }
}

TEST(StoreInitArguments, BadArgumentsAreNamed)
{
    // The rows cover each rule the parser keeps: 1 to 4 registers, four-part addresses with parts
    // up to 255, no more --pos than registers, ports 1 to 65535, no '/' in a host, a value after
    // each valued option, and no value or new-store option with --upgrade.
    const struct {
        const char *args;
        const char *error; // a part of the message
    } cases[] = {
        {"", "give the store folder"},
        {"a b", "one store folder, not 2"},
        {"--registers 0 s", "from 1 to 4"},
        {"--registers 5 s", "from 1 to 4"},
        {"--registers x s", "from 1 to 4"},
        {"--registers", "needs a value"},
        {"--pos 127.0.0.256 s", "not an IPv4 address"},
        {"--pos 127.0.0 s", "not an IPv4 address"},
        {"--pos 1.2.3.4 --pos 1.2.3.5 --registers 1 s", "2 register addresses (--pos) for 1 registers"},
        {"--ftp-port 0 s", "from 1 to 65535"},
        {"--ftp-port 65536 s", "from 1 to 65535"},
        {"--ftp-host a/b s", "not a host name"},
        {"--frobnicate s", "unknown option --frobnicate"},
        {"--upgrade=yes s", "unknown option --upgrade=yes"},
        {"--upgrade --ftp-port 21 s", "--ftp-port cannot be used with it"},
        {"--upgrade --store-name=X s", "--store-name cannot be used with it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const ParseResult r = ParseArguments(words(c.args));
        EXPECT_FALSE(r.options);
        // A refusal gives no options at all, only the error text.
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
    // Texts that span lines would break config.ini or the Startup entry.
    EXPECT_FALSE(ParseArguments({QStringLiteral("--store-name"), QStringLiteral("a\nb"), QStringLiteral("s")}).options);
    // A --ftp-dir of nothing but spaces is refused too.
    EXPECT_FALSE(ParseArguments({QStringLiteral("--ftp-dir"), QStringLiteral("  "), QStringLiteral("s")}).options);
    // The store folder is held to the same one-line rule as the option texts.
    EXPECT_FALSE(ParseArguments({QStringLiteral("st\nore")}).options);
}

TEST(StoreInitConfig, WrittenInCodePage1251WithCrLfAndReadBackByTheConsole)
{
    Options o;
    o.registers = 3;
    o.addresses = {QStringLiteral("127.0.0.11"), QStringLiteral("127.0.0.12")};
    o.ftpHost = QStringLiteral("127.0.0.1");
    o.ftpPort = 2121;
    o.ftpDir = QStringLiteral("mag7");
    o.storeName = QStringLiteral("Магазин «Центр»");
    QString error;
    // ConfigIni returns no bytes and fills error when a text cannot be written; here every value
    // can be.
    const std::optional<QByteArray> ini = ConfigIni(o, &error);
    ASSERT_TRUE(ini) << error.toStdString();
    // Sections come as FTP, Base, Dir1_POS, POS, each line ends in CR LF, the store name is single
    // bytes of code page 1251, and each given address gets a POSnn line numbered from 01 while
    // NPOS holds the register count 3.
    EXPECT_EQ(*ini, QByteArray("[FTP]\r\nHost=127.0.0.1\r\nPort=2121\r\nDir1=mag7\r\n[Base]\r\nMag1_Name="
                               "\xcc\xe0\xe3\xe0\xe7\xe8\xed \xab\xd6\xe5\xed\xf2\xf0\xbb\r\n[Dir1_POS]\r\n"
                               "POS01=127.0.0.11\r\nPOS02=127.0.0.12\r\n[POS]\r\nNPOS=3\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    ASSERT_TRUE(writeAll(path, *ini));
    // LoadSettings reads the file back as the console would; Mag and PosDir count from 1, and
    // register 3, given no address, reads back empty.
    TSettings s;
    LoadSettings(path, s);
    EXPECT_EQ(s.FtpHost, o.ftpHost);
    EXPECT_EQ(s.FtpPort, 2121);
    EXPECT_EQ(s.Mag[1].Name, o.storeName);
    EXPECT_EQ(s.Mag[1].FtpDir, QStringLiteral("mag7"));
    EXPECT_EQ(s.Mag[1].PosDir[1], QStringLiteral("127.0.0.11"));
    EXPECT_EQ(s.Mag[1].PosDir[2], QStringLiteral("127.0.0.12"));
    EXPECT_EQ(s.Mag[1].PosDir[3], QString());
    // NPOS is read straight from the file, with 0 as the default, so a missing key fails the
    // check.
    EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("POS"), QStringLiteral("NPOS"), 0), 3);

    // Without a host the console's own default is written, so the file shows it.
    Options plain;
    // Default Options with no host still render, and ConfigIni takes a null error pointer.
    ASSERT_TRUE(ConfigIni(plain, nullptr));
    EXPECT_TRUE(ConfigIni(plain, nullptr)->contains(QByteArray("Host=") + kDefaultFtpHost + "\r\n"));

    // A character outside code page 1251 makes ConfigIni fail, and the message quotes that
    // character.
    o.storeName = QStringLiteral("Store ✓");
    EXPECT_FALSE(ConfigIni(o, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("\"✓\""))) << error.toStdString();
}

// StartupEntry keeps every line of the program's entry except Path and Exec, which it points at
// the store. Path drops a trailing slash and doubles a backslash; Exec quotes the program path,
// doubles '%', puts two backslashes before '"' or '$' and turns one backslash into four, so
// "/srv/a\b" gives Path=/srv/a\\b and Exec with a\\\\b.
TEST(StoreInitStartupEntry, PathAndExecNameTheStore)
{
    const QByteArray programEntry = "[Desktop Entry]\nType=Application\nName=XR Report Interface\n"
                                    "Path=/var/lib/xr-store\nExec=\"/var/lib/xr-store/xr_interface.exe\"\nTerminal=false\n";
    const struct {
        const char *store;
        const char *path, *exec;
    } cases[] = {
        {"/srv/store", "Path=/srv/store", "Exec=\"/srv/store/xr_interface.exe\""},
        {"/srv/my store/", "Path=/srv/my store", "Exec=\"/srv/my store/xr_interface.exe\""},
        {"/srv/100%", "Path=/srv/100%", "Exec=\"/srv/100%%/xr_interface.exe\""},
        {"/srv/a\"b$c", "Path=/srv/a\"b$c", "Exec=\"/srv/a\\\\\"b\\\\$c/xr_interface.exe\""},
        {"/srv/a\\b", "Path=/srv/a\\\\b", "Exec=\"/srv/a\\\\\\\\b/xr_interface.exe\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.store);
        // QStringList::value returns an empty string past the end, so an entry with too few lines
        // fails the compares without going out of range.
        const QStringList lines = QString::fromUtf8(StartupEntry(programEntry, QString::fromUtf8(c.store))).split('\n');
        EXPECT_EQ(lines.value(3), QString::fromUtf8(c.path));
        EXPECT_EQ(lines.value(4), QString::fromUtf8(c.exec));
        EXPECT_EQ(lines.value(2), QStringLiteral("Name=XR Report Interface")); // the rest is kept
        EXPECT_EQ(lines.value(5), QStringLiteral("Terminal=false"));
    }
}

// A scratch program folder and a place for stores.
class StoreInitRun : public ::testing::Test {
protected:
    // Lays out the folder Run copies from: an executable script standing as the console, about.txt
    // with non-ASCII bytes, help.txt, and the desktop entry Run rewrites; a fatal failure here
    // stops the test before its body.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(programDir()));
        ASSERT_TRUE(writeAll(programDir() + "/xr_interface.exe", "#!/bin/sh\necho console v1\n"));
        ASSERT_TRUE(writeAll(programDir() + "/about.txt", "\xce \xef\xf0\xee\xe3\xf0\xe0\xec\xec\xe5"));
        ASSERT_TRUE(writeAll(programDir() + "/help.txt", "help v1"));
        ASSERT_TRUE(writeAll(programDir() + "/xr_interface.desktop",
                             "[Desktop Entry]\nType=Application\nName=XR Report Interface\nPath=/x\nExec=/x\n"));
    }
    // Both paths sit under root_, which is removed with the fixture; the parent "stores" of the
    // store does not exist yet, which the failure test relies on.
    QString programDir() const { return root_.filePath(QStringLiteral("opt")); }
    QString store() const { return root_.filePath(QStringLiteral("stores/one")); }
    // Returns Run's exit code, or -1 with a test failure when the words do not parse; out_ is
    // replaced on every call, while the error text is kept only when a pointer is given.
    int run(const char *args, QString *err = nullptr)
    {
        QStringList a = words(args);
        a << QStringLiteral("--program-dir") << programDir() << store();
        const ParseResult p = ParseArguments(a);
        EXPECT_TRUE(p.options) << p.error.toStdString();
        if (!p.options)
            return -1;
        QString outText, errText;
        QTextStream out(&outText), errStream(&errText);
        // Run reports what it does (made, wrote, replaced) on out and its errors on the second
        // stream.
        const int rc = xr::storeinit::Run(*p.options, out, errStream);
        out_ = outText;
        if (err)
            *err = errText;
        return rc;
    }
    QTemporaryDir root_;
    QString out_;
};

TEST_F(StoreInitRun, MakesTheFoldersConfigAndProgramFiles)
{
    // Exit code 0 means the store was made; the later tests expect 1 for each refusal or failure.
    ASSERT_EQ(run("--registers 2 --pos 127.0.0.1"), 0);
    for (const char *folder : {"base", "temp", "update", "mail/download", "mail/upload"})
        EXPECT_TRUE(QFileInfo(store() + "/" + folder).isDir()) << folder;
    EXPECT_EQ(readAll(store() + "/xr_interface.exe"), readAll(programDir() + "/xr_interface.exe"));
    EXPECT_EQ(readAll(store() + "/about.txt"), readAll(programDir() + "/about.txt"));
    EXPECT_EQ(readAll(store() + "/help.txt"), QByteArray("help v1"));
    // The copied console keeps its executable bit, while config.ini is written without one.
    EXPECT_TRUE(QFileInfo(store() + "/xr_interface.exe").isExecutable());
    EXPECT_FALSE(QFileInfo(store() + "/config.ini").isExecutable());
    EXPECT_TRUE(readAll(store() + "/config.ini").endsWith("[POS]\r\nNPOS=2\r\n"));
    // The entry's Path is the store path in file-name encoding, between line breaks, so the whole
    // line is matched.
    EXPECT_TRUE(readAll(store() + "/xr_interface.desktop").contains("\nPath=" + QFile::encodeName(store()) + "\n"));
    EXPECT_TRUE(out_.contains(QStringLiteral("wrote ") + store() + QStringLiteral("/config.ini"))) << out_.toStdString();
    EXPECT_TRUE(out_.contains(QStringLiteral("made ") + store() + QStringLiteral("/mail/upload")));
    // Nothing but the store: no temporaries left beside the files.
    EXPECT_EQ(QDir(store()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

// A run over an existing store is refused and leaves its config.ini byte for byte, a folder
// holding anything else is refused and left alone, and --upgrade is refused where no store exists.
TEST_F(StoreInitRun, RefusesAStoreOrAFolderInUse)
{
    ASSERT_EQ(run(""), 0);
    const QByteArray config = readAll(store() + "/config.ini");
    QString err;
    // This run differs only in the port, so the refusal comes from the folder, not the options.
    EXPECT_EQ(run("--ftp-port 2121", &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("already holds a store"))) << err.toStdString();
    EXPECT_EQ(readAll(store() + "/config.ini"), config);

    // A folder with anything else in it is not made a store either.
    QDir(store()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(store()));
    ASSERT_TRUE(writeAll(store() + "/notes.txt", "keep"));
    EXPECT_EQ(run("", &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("is not empty"))) << err.toStdString();
    // Nothing was added next to notes.txt.
    EXPECT_EQ(QDir(store()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});

    // --upgrade needs a store.
    EXPECT_EQ(run("--upgrade", &err), 1);
    // After the refusal the folder still holds only notes.txt, so --upgrade finds no store there.
    EXPECT_TRUE(err.contains(QStringLiteral("holds no store"))) << err.toStdString();
}

// After a store is made, data files and a hand-edited config.ini are put in it and the program
// folder gets a new console and help file; the upgrade must copy those two and leave every other
// file as it was.
TEST_F(StoreInitRun, UpgradeReplacesOnlyTheProgramFiles)
{
    ASSERT_EQ(run("--store-name Склад"), 0);
    const QByteArray table("\x03\x7e\x0c\x0d tables stay as they are");
    ASSERT_TRUE(writeAll(store() + "/base/kassbook.dbf", table));
    ASSERT_TRUE(writeAll(store() + "/mail/download/messg00001.zip", "PK"));
    // config.ini is replaced by hand to show that an upgrade does not rewrite it.
    ASSERT_TRUE(writeAll(store() + "/config.ini", "[FTP]\r\nHost=edited.by.hand\r\n"));
    ASSERT_TRUE(writeAll(programDir() + "/xr_interface.exe", "#!/bin/sh\necho console v2\n"));
    ASSERT_TRUE(writeAll(programDir() + "/help.txt", "help v2"));

    ASSERT_EQ(run("--upgrade"), 0);
    EXPECT_EQ(readAll(store() + "/xr_interface.exe"), QByteArray("#!/bin/sh\necho console v2\n"));
    // The replaced console keeps its executable bit.
    EXPECT_TRUE(QFileInfo(store() + "/xr_interface.exe").isExecutable());
    EXPECT_EQ(readAll(store() + "/help.txt"), QByteArray("help v2"));
    EXPECT_EQ(readAll(store() + "/base/kassbook.dbf"), table);
    EXPECT_EQ(readAll(store() + "/mail/download/messg00001.zip"), QByteArray("PK"));
    EXPECT_EQ(readAll(store() + "/config.ini"), QByteArray("[FTP]\r\nHost=edited.by.hand\r\n"));
    EXPECT_TRUE(out_.contains(QStringLiteral("replaced ") + store() + QStringLiteral("/xr_interface.exe")));
    // No report line ends in config.ini, so the upgrade did not write it.
    EXPECT_FALSE(out_.contains(QStringLiteral("config.ini\n")));
}

// A store that fails part way must remove every folder it made, including parents made on the way
// to it.
TEST_F(StoreInitRun, AFailedStoreLeavesNothingBehind)
{
    QFile::remove(programDir() + "/help.txt"); // the program folder is incomplete
    QString err;
    EXPECT_EQ(run("", &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("help.txt"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(store()));
    // The missing help.txt is found before any folder is made or every folder made is undone, so
    // neither the store nor "stores" remains.
    EXPECT_FALSE(QFileInfo::exists(root_.filePath(QStringLiteral("stores")))); // the parent made for it too

    // A file that cannot be written undoes the folders made before it: here the store's
    // path leaves room for its folders but not for the temporary name of a program file.
    ASSERT_TRUE(writeAll(programDir() + "/help.txt", "help"));
    QString deep = root_.path();
    // sizeof counts the 24 characters and the terminator, so length is 4096 - 25 + 3 = 4074;
    // adding "/mail/download" (14 bytes) gives 4088, while adding the 24-byte temporary name gives
    // 4098.
    const int length = 4096 - int(sizeof("/xr_interface.exe.XXXXXX")) + 3; // mail/download still fits
    // The path grows in 200-byte pieces, '/' and 199 'd', until it reaches 3873 or more; it then
    // ends between 3873 and 4072, so the last piece holds 1 to 200 's' characters and makes up
    // exactly length.
    while (deep.size() < length - 201)
        deep += QLatin1Char('/') + QString(199, QLatin1Char('d'));
    deep += QLatin1Char('/') + QString(length - deep.size() - 1, QLatin1Char('s'));
    // The length is checked in encoded bytes, the form a path takes when passed to the file
    // system.
    ASSERT_EQ(QFile::encodeName(deep).size(), length);
    // Run is called directly because the fixture's run() always uses store().
    Options o;
    o.storeDir = deep;
    o.programDir = programDir();
    QString outText, errText;
    QTextStream out(&outText), errStream(&errText);
    EXPECT_EQ(xr::storeinit::Run(o, out, errStream), 1);
    EXPECT_TRUE(errText.contains(QStringLiteral("cannot write"))) << errText.toStdString();
    // The folders were made and reported before the write failed, and the next check shows they
    // were removed.
    EXPECT_TRUE(outText.contains(QStringLiteral("/mail/upload"))) << outText.toStdString(); // the folders were made
    // Of the whole temporary root only the program folder remains.
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"opt"});
}

} // namespace
