#include "prikazi.h"

#include "FormKit.h"

#include <QTimer>

TForm10::TForm10(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Приказы..."));
    resize(640, 480);
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);
}

void TForm10::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    Timer1->start();
}
