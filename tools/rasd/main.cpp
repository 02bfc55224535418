// rasd.exe stand-in: closes the store's (simulated) dial-up connection and ends.
#include "Dialler.h"
#include "ProgramOptions.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // --help and --version are answered before any Qt object exists, and their return code ends
    // the program.
    if (const auto rc = xr::platform::AnswerHelpOrVersion(argc, argv, "rasd.exe",
            "Usage: rasd.exe [--help | --version]\n"
            "Stand-in of the store's hang-up program, for the demo and the tests: run in a\n"
            "store folder, it waits XR_SIM_DIAL_MS milliseconds (default 3000), removes\n"
            "temp/online.state (the store is offline) and ends. Logs to roraveza.log.\n"))
        return *rc;
    QCoreApplication app(argc, argv);
    // Sleeps the configured delay and removes temp/online.state if present. Returns 1 only when an
    // existing file cannot be removed.
    return runDialler(false);
}
