// main() of the benchmarks that show widgets: one application object, under the
// offscreen platform unless QT_QPA_PLATFORM asks for another (so that the figures do not
// depend on a desktop being there), then the benchmarks, then the table of the figures
// they recorded. Exits with 1 when a figure is over its bound.
#include "BenchFigures.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    const QString startFolder = QDir::currentPath();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Benchmarks may have moved into a store folder of their own, which goes when the
    // program ends.
    QDir::setCurrent(startFolder);
    return xr::bench::PrintFigures() ? 0 : 1;
}
