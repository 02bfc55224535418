#include "nomencl.h"

TForm8::TForm8(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("XR Report Interface - Номенклатура"));
    resize(640, 480);
}
