#include "Unit4.h"

#include "FormKit.h"

#include <QTimer>

TForm4::TForm4(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Статистика Поступлений"));
    resize(640, 480);
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);
}

void TForm4::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    Timer1->start();
}
