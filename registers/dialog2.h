#pragma once
// Формирования справочника товаров: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TExportDialog : public QWidget {
    Q_OBJECT
public:
    explicit TExportDialog(QWidget *parent = nullptr);
};
