// Program entry of the console.
#include "ConsoleApp.h"
#include "ProgramOptions.h"

#include <QApplication>

namespace {
// The text printed for --help, which names the environment variables the console reads.
const char kHelp[] =
    "Usage: xr_interface.exe [--help | --version]\n"
    "XR Report Interface: the back-office console of a retail store.\n"
    "\n"
    "Start it with its store folder as the current folder; the console itself, config.ini\n"
    "and the folders base, temp, update and mail live there (xr-store-init makes such a\n"
    "folder). Other arguments are not read.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: XR_DRIVE_C, XR_STARTUP_DIR, XR_DESKTOP_DIR, XR_SYSTEM_DIR, XR_SHORT_DATE,\n"
    "XR_LONG_TIME, XR_DECIMAL_SEPARATOR, XR_UI_DUMP, XR_MESSAGE_LOG; see xr_interface(1).\n";
} // namespace

int main(int argc, char *argv[])
{
    // When the arguments ask for help or the version, the returned code is the exit code and the
    // program ends here.
    if (const auto rc = xr::platform::AnswerHelpOrVersion(argc, argv, "xr_interface.exe", kHelp))
        return *rc;
    // The application is made only after that check, so --help and --version return before any
    // window exists.
    QApplication app(argc, argv);
    return RunConsole(app);
}
