#pragma once
// Запрос на полную выгрузку: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
};
