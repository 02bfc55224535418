#pragma once
// Статистика по Отчетам: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};
