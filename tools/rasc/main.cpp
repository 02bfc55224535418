// rasc.exe stand-in: opens the store's (simulated) dial-up connection and ends.
#include "Dialler.h"
#include "ProgramOptions.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // --help and --version are answered before any Qt object exists, and their return code ends
    // the program.
    if (const auto rc = xr::platform::AnswerHelpOrVersion(argc, argv, "rasc.exe",
            "Usage: rasc.exe [--help | --version]\n"
            "Stand-in of the store's dial-up program, for the demo and the tests: run in a\n"
            "store folder, it waits XR_SIM_DIAL_MS milliseconds (default 3000), creates\n"
            "temp/online.state (the store is online) and ends. Logs to roraveza.log.\n"))
        return *rc;
    QCoreApplication app(argc, argv);
    // Sleeps the configured delay and creates temp/online.state. Returns 0, or 1 if the file
    // cannot be written.
    return runDialler(true);
}
