#pragma once
// Приказы...: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class QTimer;

class TForm10 : public QWidget {
    Q_OBJECT
public:
    explicit TForm10(QWidget *parent = nullptr);

    // Starts Timer1 and shows the list (menu "Поступления" / "Приказы").
    void OpenFromMenu();

    QTimer *Timer1 = nullptr;
};
