#pragma once
// Статистика Поступлений: every receipt of goods (base\download.dbf) and, for each cash
// register, whether it has loaded it. Created hidden at start; closing it only hides it.
#include "StatisticsForm.h"

class TForm4 : public TStatisticsForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // OpenFromMenu (menu "Поступления" / "Статистика"): empties the four grids, writes
    // their headers, starts Timer1 and shows the window.

    QTimer *Timer1 = nullptr; // 50 ms, once: loads the grids

public slots:
    void Timer1Timer();
};
