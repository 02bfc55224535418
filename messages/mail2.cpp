#include "mail2.h"

TForm13::TForm13(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Вложение"));
    resize(640, 480);
}
