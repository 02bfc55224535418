#include "sendmail.h"

TForm14::TForm14(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Отправка сообщения"));
    resize(640, 480);
}
