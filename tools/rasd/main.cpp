// rasd.exe stand-in: closes the store's (simulated) dial-up connection and ends.
#include "Dialler.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runDialler(false);
}
