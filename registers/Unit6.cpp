#include "Unit6.h"

TForm6::TForm6(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Запрос на полную выгрузку"));
    resize(640, 480);
}
