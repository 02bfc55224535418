#include "nomencl.h"

#include "FormKit.h"

#include <QTimer>

TForm8::TForm8(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("XR Report Interface - Номенклатура"));
    resize(640, 480);
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);
}

void TForm8::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    Timer1->start();
}
