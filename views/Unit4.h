#pragma once
// Статистика Поступлений: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class QTimer;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // Empties the four grids, writes their headers, starts Timer1 and shows the window (menu "Поступления" / "Статистика").
    void OpenFromMenu();

    QTimer *Timer1 = nullptr;
};
