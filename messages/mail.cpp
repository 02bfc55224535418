#include "mail.h"

#include "FormKit.h"
#include "Gvar.h"
#include <QTimer>

TForm12::TForm12(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Почта"));
    resize(640, 480);
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);
}

void TForm12::OpenMailbox()
{
    CurrentMessageRow() = 1;
    xr::form::ShowAndRaise(this);
    Timer1->start();
}
