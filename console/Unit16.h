#pragma once
// Запрос полной версии документов: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm16 : public QWidget {
    Q_OBJECT
public:
    explicit TForm16(QWidget *parent = nullptr);
};
