/*
 * Tests LoadSettings and TIniFile::ParseInteger on INI files written in Windows-1251 to temporary
 * folders. The cases cover defaults without a file, case-insensitive sections and keys, per-store
 * keys mapped onto the 1-based Mag and PosDir arrays, the notification switch, integer limits with
 * fallback, and the read error.
 */
#include "CodePage.h"
#include "DBF.h"
#include "IniFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Encoding to Windows-1251 makes the Cyrillic values exercise the loader's decoding of that code
// page.
QString writeIni(const QTemporaryDir &dir, const QString &text)
{
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(*xr::platform::encode(text, xr::platform::CodePage::Win1251));
    return path;
}
} // namespace

TEST(Settings, DefaultsWithoutConfig)
{
    QTemporaryDir dir;
    TSettings s;
    // A missing file is not an error: every field keeps its default, with stores 1 to 5 and PosDir
    // slots 1 to 9 indexed from 1.
    LoadSettings(dir.filePath(QStringLiteral("config.ini")), s);
    EXPECT_EQ(s.FtpHost, QStringLiteral("xr-central.invalid"));
    EXPECT_EQ(s.FtpPort, 21);
    EXPECT_EQ(s.FtpUser, QStringLiteral("xr"));
    EXPECT_EQ(s.FtpPassword, QStringLiteral("qz"));
    EXPECT_TRUE(s.AutoConnect);
    EXPECT_TRUE(s.AutoDisconnect);
    EXPECT_TRUE(s.NotifyEnabled);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(s.Mag[n].Num, n);
        EXPECT_EQ(s.Mag[n].Name, QStringLiteral("Магазин ХР"));
        EXPECT_EQ(s.Mag[n].Path, QStringLiteral("C:\\Mag") + QString::number(n));
        EXPECT_TRUE(s.Mag[n].FtpDir.isEmpty());
        for (int i = 1; i <= 9; ++i)
            EXPECT_TRUE(s.Mag[n].PosDir[i].isEmpty());
    }
}

TEST(Settings, KeysCaseInsensitiveInCp1251)
{
    QTemporaryDir dir;
    // Values are trimmed and ';' lines skipped; dirN under FTP sets Mag[N].FtpDir, magN_name under
    // BASE sets the name, and posNN under dirN_pos fills PosDir, so pos03 lands in slot 3.
    const QString path = writeIni(dir, QStringLiteral(
        "; comment\r\n[ftp]\r\nHOST = 127.0.0.1 \r\nport=2121\r\ndir2=store2\r\n"
        "[BASE]\r\nmag2_name=Магазин на Ленина\r\nAutoConnect=0\r\nAutoDisconnect=2\r\n"
        "[dir2_pos]\r\npos03=127.0.0.3\r\nPOS09=127.0.0.9\r\n"));
    TSettings s;
    LoadSettings(path, s);
    EXPECT_EQ(s.FtpHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.FtpPort, 2121);
    EXPECT_EQ(s.Mag[2].FtpDir, QStringLiteral("store2"));
    EXPECT_EQ(s.Mag[2].Name, QStringLiteral("Магазин на Ленина"));
    EXPECT_EQ(s.Mag[2].PosDir[3], QStringLiteral("127.0.0.3"));
    EXPECT_EQ(s.Mag[2].PosDir[9], QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(s.Mag[1].FtpDir.isEmpty());
    EXPECT_FALSE(s.AutoConnect);
    EXPECT_FALSE(s.AutoDisconnect) << "on only when exactly 1";
}

// Desktop notifications are off only with Enabled=0; anything else keeps them on.
TEST(Settings, NotifySwitch)
{
    const struct {
        const char *text;
        bool enabled;
    } cases[] = {
        {"[Notify]\r\nEnabled=0\r\n", false}, {"[notify]\r\nenabled = 0\r\n", false},
        {"[Notify]\r\nEnabled=1\r\n", true},  {"[Notify]\r\nEnabled=2\r\n", true},
        {"[Notify]\r\nEnabled=no\r\n", true}, {"[Notify]\r\n", true},
        {"[Base]\r\nEnabled=0\r\n", true},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        TSettings s;
        // A fresh folder per case keeps earlier files out; only the Notify section counts, as the
        // Base case shows.
        LoadSettings(writeIni(dir, QString::fromLatin1(c.text)), s);
        EXPECT_EQ(s.NotifyEnabled, c.enabled) << c.text;
    }
}

TEST(Settings, IntegerRule)
{
    // Surrounding spaces and a sign are allowed; other characters, a lone sign, empty text or
    // values beyond 32-bit int fail. The minimum is written as -2147483647 - 1 because 2147483648
    // alone exceeds int.
    struct Case {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"21", true, 21},   {" 2121 ", true, 2121},     {"-5", true, -5},       {"+7", true, 7},
        {"abc", false, 0},  {"", false, 0},             {"21a", false, 0},      {"2.5", false, 0},
        {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
        {"99999999999999999999", false, 0}, {"-", false, 0},
    };
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(TIniFile::ParseInteger(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    QTemporaryDir dir;
    TSettings s;
    // An unparsable port leaves the default 21; this file also uses bare LF line endings.
    LoadSettings(writeIni(dir, QStringLiteral("[FTP]\nPort=abc\n")), s);
    EXPECT_EQ(s.FtpPort, 21);
}

TEST(Settings, UnreadableFileIsAnError)
{
    QTemporaryDir dir;
    // A folder where the file should be cannot be read.
    QDir(dir.path()).mkdir(QStringLiteral("config.ini"));
    TSettings s;
    // Unlike a missing file, a path that exists but cannot be read makes LoadSettings throw ED.
    EXPECT_THROW(LoadSettings(dir.filePath(QStringLiteral("config.ini")), s), ED);
}
