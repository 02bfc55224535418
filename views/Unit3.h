#pragma once
// Статистика по Отчетам: for each cash register, the reports it delivered
// (base\upload.dbf) and whether each has been sent on. Created hidden at start;
// closing it only hides it.
#include "StatisticsForm.h"

class TForm3 : public TStatisticsForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // OpenFromMenu (menu "Отчеты" / "Статистика"): empties the four grids, writes their
    // headers, starts Timer2 and shows the window.

    QTimer *Timer2 = nullptr; // 100 ms, once: loads the grids

public slots:
    void Timer2Timer();
};
