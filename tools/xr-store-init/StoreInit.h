#pragma once
// xr-store-init: makes a store folder on a store's office computer (the folders the
// console and the exchange module work in, config.ini, the console and its files), or,
// with --upgrade, replaces only the program files of an existing store.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace xr::storeinit {

// The files a store folder needs from the program folder. The Startup entry is written
// from the program folder's copy with the store's own folder in it.
inline const QString ConsoleFile = QStringLiteral("xr_interface.exe");
inline const QStringList TextFiles = {QStringLiteral("about.txt"), QStringLiteral("help.txt")};
inline const QString StartupEntryFile = QStringLiteral("xr_interface.desktop");
// The folders of a store, in the order they are made (Windows-style, as the programs name them).
inline const QStringList StoreFolders = {QStringLiteral("base"), QStringLiteral("temp"), QStringLiteral("update"),
                                         QStringLiteral("mail"), QStringLiteral("mail\\download"),
                                         QStringLiteral("mail\\upload")};
// Any of these in a folder means the folder holds a store.
inline const QStringList StoreMarks = {QStringLiteral("config.ini"), QStringLiteral("xr_interface.exe"),
                                       QStringLiteral("base"), QStringLiteral("mail")};

struct Options {
    QString storeDir;
    QString programDir; // empty: found beside this program (see DefaultProgramDir)
    int registers = 1;
    QStringList addresses; // register 1, 2, ... in order
    QString ftpHost;       // empty: the console's default host
    int ftpPort = 21;
    QString ftpDir = QStringLiteral("store1");
    QString storeName = QStringLiteral("Магазин ХР");
    bool upgrade = false;
};

struct ParseResult {
    std::optional<Options> options; // set when the arguments are good
    QString error;                  // otherwise what is wrong with them
};

// The arguments after the program name (--help and --version are answered before).
ParseResult ParseArguments(const QStringList &args);

// config.ini for the options: code page 1251, CR LF line ends; nullopt with the reason
// in *error when a text has no place in code page 1251.
std::optional<QByteArray> ConfigIni(const Options &o, QString *error);

// The Startup entry of a store: the program folder's entry with Path and Exec set to
// the store folder and its console (UTF-8 text).
QByteArray StartupEntry(const QByteArray &programEntry, const QString &storeDir);

// The program folder next to the running program: its own folder when the console lies
// there (a build), else ../../opt/xr-report-interface from it (the installed package,
// also when unpacked under another root).
QString DefaultProgramDir();

// Makes the store (or upgrades it). Reports each step on out, errors on err.
// 0 done, 1 refused or failed (nothing of a new store is left behind).
int Run(const Options &o, QTextStream &out, QTextStream &err);

// Usage text, as --help prints it.
extern const char Usage[];

} // namespace xr::storeinit
