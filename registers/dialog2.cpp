#include "dialog2.h"

TExportDialog::TExportDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Формирования справочника товаров"));
    resize(640, 480);
}
