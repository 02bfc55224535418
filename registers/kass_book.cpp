#include "kass_book.h"

TForm15::TForm15(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Кассовая Книга"));
    resize(640, 480);
}
