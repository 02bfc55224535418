#pragma once
// Приказы...: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm10 : public QWidget {
    Q_OBJECT
public:
    explicit TForm10(QWidget *parent = nullptr);
};
