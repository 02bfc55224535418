#include "dialog1.h"

TOKBottomDlg::TOKBottomDlg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OKBottomDlg"));
    setWindowTitle(QStringLiteral("Подтверждение отправки отчета..."));
    resize(640, 480);
}
