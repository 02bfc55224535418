#pragma once
// Статистика по Отчетам: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class QTimer;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // Empties the four grids, writes their headers, starts Timer2 and shows the window (menu "Отчеты" / "Статистика").
    void OpenFromMenu();

    QTimer *Timer2 = nullptr;
};
