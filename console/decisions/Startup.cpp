/*
 * Carries out the start-up steps that need no window: counting running consoles, copying the
 * Startup entry, loading config.ini and creating the cash-book table. Each step turns its failure
 * into a return value or ignores it, so the main window only decides what to show.
 */
#include "Startup.h"

#include "ExchangeContract.h"
#include "Files.h"
#include "Settings.h"
#include "ShellFolders.h"

#include <QFileInfo>

namespace xr::startup {

// The process list includes this process, so one match means it runs alone and two or more mean
// another console.
bool AnotherConsoleRuns(const QStringList &processNames) { return processNames.count(ConsoleProgram) > 1; }

void InstallStartupEntry(const QString &programFolder)
{
    const QString target = xr::platform::commonStartupFolder() + QLatin1Char('/') + StartupEntry;
    if (!QFileInfo::exists(target))
        xr::platform::copyFile(programFolder + StartupEntry, target);
}

bool ReadSettings(TSettings &settings)
{
    try {
        // The folder text is joined directly to the file name, and any exception from LoadSettings
        // becomes false.
        LoadSettings(settings.ProgramFolder + QStringLiteral("config.ini"), settings);
        return true;
    } catch (...) {
        return false;
    }
}

bool EnsureCashBook(TDBF &dbf)
{
    namespace kb = exchange::kassbook;
    if (xr::platform::fileExists(exchange::CashBookTable))
        return true;
    try {
        dbf.SetTableName(exchange::CashBookTable);
        dbf.SetExclusive(false);
        // Every field is a character field of the same width, kb::FieldWidth, with no decimals.
        for (const char *name : kb::FieldNames)
            dbf.AddFieldDefs(QString::fromLatin1(name), fkCharacter, kb::FieldWidth, 0);
        dbf.CreateTable();
        dbf.Close();
        return true;
    } catch (...) {
        try {
            // Closing after a failure has its own catch, so a second error still ends in false.
            if (dbf.Active())
                dbf.Close();
        } catch (...) {
        }
        return false;
    }
}

} // namespace xr::startup
