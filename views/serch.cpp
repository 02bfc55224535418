#include "serch.h"

TForm9::TForm9(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Поиск по вхождению"));
    resize(640, 480);
}
