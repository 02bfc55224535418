#include "prikazi2.h"

TForm11::TForm11(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Form11"));
    resize(640, 480);
}
