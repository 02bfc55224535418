#pragma once
// Подтверждение отправки отчета...: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TOKBottomDlg : public QWidget {
    Q_OBJECT
public:
    explicit TOKBottomDlg(QWidget *parent = nullptr);
};
