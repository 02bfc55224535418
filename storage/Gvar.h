#pragma once
// Program-wide record types and small shared utilities.
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

// Settings of one store entry, read from config.ini at start-up.
struct TMagazin {
    int Num = 0;                      // 1..5
    QString Name;                     // store name, starts each register status line
    QString Path;                     // store folder (kept, not used by the console)
    QString FtpDir;                   // FTP directory; non-empty marks the entry as in use
    std::array<QString, 10> PosDir{}; // register addresses, index 1..9 (0 unused)
};

// One row of the catalogue snapshot: columns 1..5 of the catalogue grid.
struct Ttbl {
    std::array<QString, 5> col{};
};

// Process-wide settings, filled once by TForm1::FormCreate and read-only afterwards
// (the monitor thread reads them without a lock).
struct TSettings {
    QString FtpHost;
    int FtpPort = 0;
    QString FtpUser;
    QString FtpPassword;
    std::array<TMagazin, 6> Mag{}; // index 1..5 (0 unused)
    bool AutoConnect = false;
    bool AutoDisconnect = false;
    bool NotifyEnabled = true; // [Notify] Enabled: desktop notifications, off only with 0
    QString ProgramFolder; // host folder of the executable, trailing "/"
};
TSettings &Settings();

// Process-wide catalogue snapshot (filled by the catalogue window, read by the search).
QVector<Ttbl> &CatalogueSnapshot();

// Administrator mode, window thread only; off at start.
bool &AdminMode();

// The mailbox's current message row (grid row = record number of base\mail_down.dbf),
// shared by the mailbox and the attachment viewer; window thread only, 1 at start.
int &CurrentMessageRow();

// The two flags of the report request, window thread only; both false at start.
struct TReportRequest {
    bool approved = false;    // the last decision was to send
    bool answerGiven = false; // the confirmation window has been answered
};
TReportRequest &ReportRequest();

// FileVersion text of the version resource of the file at hostPath; empty when none.
QString GetFileVersion(const QString &hostPath);
// Executable names of the running processes (new list, owned by the caller).
QStringList GetProcessList();
// Regional short date, one blank, regional long time.
QString DateTimeStamp();
// Lower case of Russian and Latin letters; characters outside the table are dropped.
QString LowerCaseRus(const QString &s);
bool IsDigits(const QString &s);
// The value of a text made only of decimal digits (as IsDigits); nullopt for any other
// text and for more than 18 digits.
std::optional<qint64> DigitsValue(QStringView s);
bool IsNumber(const QString &s);
bool IsNotEmpty(const QString &s);
