#pragma once
// Почта: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm12 : public QWidget {
    Q_OBJECT
public:
    explicit TForm12(QWidget *parent = nullptr);
};
