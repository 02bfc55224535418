#include "kass_book.h"

#include "FormKit.h"

#include <QTimer>

TForm15::TForm15(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Кассовая Книга"));
    resize(640, 480);
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);
}

void TForm15::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    Timer1->start();
}
