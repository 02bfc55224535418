// xr-store-init: makes a store folder, or upgrades the program files of one.
#include "ProgramOptions.h"
#include "StoreInit.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (const auto rc = xr::platform::AnswerHelpOrVersion(argc, argv, "xr-store-init", xr::storeinit::Usage))
        return *rc;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    // mid(1) drops the program name; --help and --version were already answered above, so
    // ParseArguments sees only store options.
    const xr::storeinit::ParseResult parsed = xr::storeinit::ParseArguments(app.arguments().mid(1));
    if (!parsed.options) {
        err << "xr-store-init: " << parsed.error << "\nTry 'xr-store-init --help'." << Qt::endl;
        // Exit 2 for wrong arguments; Run returns 0 or 1, or 2 when config.ini cannot be encoded.
        return 2;
    }
    return xr::storeinit::Run(*parsed.options, out, err);
}
