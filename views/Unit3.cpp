/*
 * Fills the shared statistics frame's design for report statistics: the four columns "№", "П. №",
 * "Дата" and "Статус" with their widths and legend, a 100 ms timer named "Timer2", a 1000 by 560
 * window, the report loader and the report CSV name.
 */
#include "Unit3.h"

#include <QTimer>

TForm3::TForm3(QWidget *parent)
    : TStatisticsForm({"Form3",
                       QStringLiteral("Статистика по Отчетам"),
                       {QStringLiteral("№"), QStringLiteral("П. №"), QStringLiteral("Дата"), QStringLiteral("Статус")},
                       {32, 52, 70, 80},
                       {{"№", "- отображает порядковый номер отчета для кассы"},
                        {"П. №", "- отображает глобальный порядковый номер отчета"},
                        {"Дата", "- отображает дату поступления отчета с кассы"},
                        {"Статус", "- отображает статус отправки отчета в Центральную Базу"}},
                       "Timer2",
                       100,
                       QSize(1000, 560),
                       xr::views::LoadReportStatistics,
                       xr::views::ReportStatisticsName},
                      parent)
{
    // Timer2 is the same timer as loadTimer_, so its timeout runs Timer2Timer and from there the
    // shared LoadTimerTick.
    Timer2 = loadTimer_;
    connect(Timer2, &QTimer::timeout, this, &TForm3::Timer2Timer);
}

void TForm3::Timer2Timer() { LoadTimerTick(); }
