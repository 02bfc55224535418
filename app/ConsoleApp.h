#pragma once
// The console as a program: the application's names, the nineteen windows in their
// order (the main window first), the event loop. main() only calls RunConsole; tests
// call it too, in a store folder of their own.

#include "AppWindows.h"

#include <QWidget>
#include <memory>
#include <vector>

class QApplication;

// Qt's own texts in Russian (its translations, from the folder Qt keeps them in) and
// the display locale of the regional settings for every window made afterwards.
// Called once by RunConsole before any window is made; later calls change nothing.
void SpeakRussian(QApplication &app);

// Creates the windows other than the main window in their order, wires those that
// drive each other and fills `typed`; the returned list owns them.
std::vector<std::unique_ptr<QWidget>> CreateWindows(TAppWindows &typed);

// Sets the application's names, creates the windows and runs the event loop until the
// program is told to end; returns the exit code. An end requested while the main
// window is created (second console, missing base folder) ends it before the event
// loop and before any other window is made.
int RunConsole(QApplication &app);
