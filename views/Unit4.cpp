/*
 * Fills the shared statistics frame's design for receipt statistics: three columns with their
 * widths and legend, a 50 ms timer named "Timer1", a 920 by 540 window, the receipt loader and the
 * receipt CSV name.
 */
#include "Unit4.h"

#include <QTimer>

TForm4::TForm4(QWidget *parent)
    : TStatisticsForm({"Form4",
                       QStringLiteral("Статистика Поступлений"),
                       {QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Статус")},
                       {52, 70, 80},
                       {{"№", "- отображает порядковый номер поступления"},
                        {"Дата", "- отображает дату получения поступления"},
                        {"Статус", "- отображает статус загрузки поступления в кассу"}},
                       "Timer1",
                       50,
                       QSize(920, 540),
                       xr::views::LoadReceiptStatistics,
                       xr::views::ReceiptStatisticsName},
                      parent)
{
    // Timer1 is the same timer as loadTimer_; its timeout reaches LoadTimerTick through
    // Timer1Timer.
    Timer1 = loadTimer_;
    connect(Timer1, &QTimer::timeout, this, &TForm4::Timer1Timer);
}

void TForm4::Timer1Timer() { LoadTimerTick(); }
