// Program entry of the console.
#include "ConsoleApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return RunConsole(app);
}
