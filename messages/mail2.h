#pragma once
// Вложение: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm13 : public QWidget {
    Q_OBJECT
public:
    explicit TForm13(QWidget *parent = nullptr);
};
