#include "Unit16.h"

TForm16::TForm16(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Запрос полной версии документов"));
    resize(640, 480);
}
