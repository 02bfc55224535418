// roraveza.exe stand-in: the store's exchange module, simulated. Runs in its current
// folder (the store folder) until terminate.txt appears or SIGTERM / SIGINT arrives.
#include "ExchangeSim.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    standin::installStopSignals();
    ExchangeSim sim(SimConfig::fromEnvironment());
    if (!sim.start())
        return 1;
    const int rc = app.exec();
    standin::logLine(QStringLiteral("roraveza.exe"), QStringLiteral("работа завершена"));
    return rc;
}
