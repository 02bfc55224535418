#include "Unit3.h"

#include "FormKit.h"

#include <QTimer>

TForm3::TForm3(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Статистика по Отчетам"));
    resize(640, 480);
    Timer2 = xr::form::Timer(this, "Timer2", 100, false, true);
}

void TForm3::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    Timer2->start();
}
