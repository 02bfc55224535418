#pragma once
// The console as a program: the application's names, the nineteen windows in their
// order (the main window first), the event loop. main() only calls RunConsole; tests
// call it too, in a store folder of their own.

class QApplication;

// Sets the application's names, creates the windows and runs the event loop until the
// program is told to end; returns the exit code. An end requested while the main
// window is created (second console, missing base folder) ends it before the event
// loop and before any other window is made.
int RunConsole(QApplication &app);
