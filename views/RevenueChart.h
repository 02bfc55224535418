#pragma once
// Выручка по кассам: the revenue of each cash register per day of a period, from the cash
// book (base\kassbook.dbf), as a bar chart with one group per day and one bar per
// register; saved as a picture or as a CSV file. Created hidden at start; closing it
// only hides it.
#include "DBF.h"
#include "Revenue.h"

#include <QWidget>

class QChart;
class QChartView;
class QDateEdit;
class QPushButton;
class QTimer;
class TLiveLabel;

class TRevenueChart : public QWidget {
    Q_OBJECT
public:
    explicit TRevenueChart(QWidget *parent = nullptr);

    // Menu "Отчеты" / "Выручка по кассам": the last 30 days, shown, loaded by Timer1.
    void OpenFromMenu();

    QDateEdit *DateFrom = nullptr;   // "с:"
    QDateEdit *DateTo = nullptr;     // "по:"
    QChartView *Chart = nullptr;     // the bars
    TLiveLabel *NoData = nullptr;    // "Нет данных за период" (hidden when there are data)
    TLiveLabel *Notes = nullptr;     // entries left out
    QPushButton *SavePng = nullptr;  // "PNG..."
    QPushButton *SaveCsv = nullptr;  // "CSV..."
    QPushButton *Close = nullptr;    // "Закрыть"
    QTimer *Timer1 = nullptr;        // 50 ms, once: reads the cash book and draws the chart
    TDBF DBF{QStringLiteral("DBF")};

    void Timer1Timer();
    void SavePngClick();
    void SaveCsvClick();
    // The tooltip of a bar (register, day), as shown when the pointer rests on it.
    QString BarTooltip(int registerIndex, int dayIndex) const;
    // What the chart shows now.
    const xr::views::Revenue &Shown() const { return revenue_; }

private:
    void Draw();
    xr::views::Revenue revenue_;
    QDate shownFrom_, shownTo_;
};
