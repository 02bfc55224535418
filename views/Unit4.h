#pragma once
// Статистика Поступлений: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
};
