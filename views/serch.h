#pragma once
// Поиск по вхождению: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget *parent = nullptr);
};
