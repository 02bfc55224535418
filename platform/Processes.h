#pragma once
// Processes: the list of running programs and starting a program.
#include <QString>
#include <QStringList>

namespace xr::platform {

// Executable file names of the running processes, in /proc order, without folder.
// The full name of the executable (not the 15-character comm); for a script run by
// an interpreter, the script's own file name.
QStringList runningProcessNames();

// Starts a program given by a command line whose first word is a file name resolved
// against the current folder, without waiting. `shown` is kept for the callers'
// sake; on this platform the started program has no console window either way.
// Returns false when the program could not be started.
bool startProgram(const QString &commandLine, bool shown);

} // namespace xr::platform
