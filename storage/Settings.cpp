/*
 * Fills a TSettings from config.ini key by key, using a fixed default for each missing or unusable
 * value. The TIniFile reads the file at construction, so an unreadable file throws before any
 * field of s changes.
 */
#include "Settings.h"

#include "IniFile.h"

void LoadSettings(const QString &iniHostPath, TSettings &s)
{
    const TIniFile ini(iniHostPath);
    s.FtpHost = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Host"), QString::fromLatin1(kDefaultFtpHost));
    s.FtpPort = ini.ReadInteger(QStringLiteral("FTP"), QStringLiteral("Port"), 21);
    s.FtpUser = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("User"), QStringLiteral("xr"));
    s.FtpPassword = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Password"), QStringLiteral("qz"));
    // Only entries 1..5 are set; Mag[0] is left untouched. For n = 2, the keys are Mag2_Name and
    // Mag2_Path in [Base], Dir2 in [FTP], and POS01..POS09 in [Dir2_POS].
    for (int n = 1; n <= 5; ++n) {
        TMagazin &m = s.Mag[n];
        const QString N = QString::number(n);
        m.Num = n;
        m.Name = ini.ReadString(QStringLiteral("Base"), QStringLiteral("Mag") + N + QStringLiteral("_Name"),
                                QStringLiteral("Магазин ХР"));
        m.Path = ini.ReadString(QStringLiteral("Base"), QStringLiteral("Mag") + N + QStringLiteral("_Path"),
                                QStringLiteral("C:\\Mag") + N);
        m.FtpDir = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Dir") + N, QString());
        for (int i = 1; i <= 9; ++i)
            m.PosDir[i] = ini.ReadString(QStringLiteral("Dir") + N + QStringLiteral("_POS"),
                                         QStringLiteral("POS0") + QString::number(i), QString());
    }
    // Each flag is on only for exactly 1. A missing or non-numeric value reads as the default 1,
    // which turns it on.
    s.AutoConnect = ini.ReadInteger(QStringLiteral("Base"), QStringLiteral("AutoConnect"), 1) == 1;
    s.AutoDisconnect = ini.ReadInteger(QStringLiteral("Base"), QStringLiteral("AutoDisconnect"), 1) == 1;
    s.NotifyEnabled = ini.ReadInteger(QStringLiteral("Notify"), QStringLiteral("Enabled"), 1) != 0;
}
