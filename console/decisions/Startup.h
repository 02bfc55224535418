#pragma once
// The steps of the console's start-up that need no window; the main window's creation
// runs them in order and shows their messages.
#include "DBF.h"
#include "Gvar.h"

#include <QStringList>

namespace xr::startup {

// The executable name that the single-instance rule counts.
inline const QString ConsoleProgram = QStringLiteral("xr_interface.exe");
// The Startup entry, copied from the program folder into the all-users Startup folder.
inline const QString StartupEntry = QStringLiteral("xr_interface.desktop");

// True when more than one running process has exactly the console's executable name
// (this process is one of them).
bool AnotherConsoleRuns(const QStringList &processNames);

// Copies the Startup entry into the all-users Startup folder when it is not there
// (an existing one is left alone); a failed copy is ignored.
void InstallStartupEntry(const QString &programFolder);

// Reads config.ini of the program folder into `settings` (defaults where keys are
// missing); false when the file exists but could not be read, `settings` then keeps
// what was read.
bool ReadSettings(TSettings &settings);

// Creates base\kassbook.dbf with the cash book's nine fields when the file does not
// exist (an existing file is never examined); false when it could not be created.
bool EnsureCashBook(TDBF &dbf);

} // namespace xr::startup
