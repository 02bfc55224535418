#include "mail.h"

TForm12::TForm12(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Почта"));
    resize(640, 480);
}
