#pragma once
// Кассовая Книга: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(QWidget *parent = nullptr);
};
