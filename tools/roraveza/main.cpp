// roraveza.exe stand-in: the store's exchange module, simulated. Runs in its current
// folder (the store folder) until terminate.txt appears or SIGTERM / SIGINT arrives.
#include "ExchangeSim.h"
#include "Outages.h"
#include "ProgramOptions.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    if (const auto rc = xr::platform::AnswerHelpOrVersion(argc, argv, "roraveza.exe",
            "Usage: roraveza.exe [--help | --version]\n"
            "Stand-in of the store's exchange module, for the demo and the tests: runs in its\n"
            "store folder, keeps the tables under base/, delivers mail and receipts and answers\n"
            "the console's requests. Ends when terminate.txt appears or on SIGTERM/SIGINT.\n"
            "Its intervals are set by XR_SIM_* variables; it logs to roraveza.log (XR_SIM_LOG).\n"))
        return *rc;
    QCoreApplication app(argc, argv);
    standin::installStopSignals();
    Outages outages;
    if (!outages.MayRun())
        return 3; // the demo's outage of the module: it cannot start now
    ExchangeSim sim(SimConfig::fromEnvironment());
    if (!sim.start())
        return 1;
    outages.Start();
    const int rc = app.exec();
    if (rc == 3)
        return rc; // stopped for the outage; the schedule goes on
    Outages::Forget();
    standin::logLine(QStringLiteral("roraveza.exe"), QStringLiteral("работа завершена"));
    return rc;
}
