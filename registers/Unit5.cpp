#include "Unit5.h"

TForm5::TForm5(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Запросить отчет за период"));
    resize(640, 480);
}
