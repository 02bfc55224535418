#include "prikazi.h"

TForm10::TForm10(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Приказы..."));
    resize(640, 480);
}
