#pragma once
// The revenue of each register and day from the cash book (field 8, "Выручка"), for the
// chart "Выручка по кассам" and its CSV file. Amounts are summed in whole kopecks.
#include "CashBookEntries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace xr::views {

inline const QString RevenueTitle = QStringLiteral("Выручка по кассам");
inline const QString NoRevenueData = QStringLiteral("Нет данных за период");

struct Revenue {
    QStringList registers;                 // every register of the cash book, in report order
    std::vector<QDate> days;               // every day of the period, in order
    std::vector<std::vector<qint64>> kopecks; // [register][day]
    int entries = 0;     // entries of the period
    int badDates = 0;    // entries left out for their date
    int notAmounts = 0;  // entries of the period whose revenue is no amount (left out)
    bool hasData() const { return entries > 0; }
};

// Sums the revenue of the period (both days included; nothing when from is after to).
Revenue RevenueByDay(const std::vector<services::CashBookEntry> &all, const QDate &from, const QDate &to);

// The CSV file: "Дата" and one column per register, one line per day, a day without
// entries 0.
QList<QStringList> RevenueCsvLines(const Revenue &revenue);
// "Выручка по кассам dd.MM.yyyy-dd.MM.yyyy.csv" / ".png".
QString RevenueFileName(const QDate &from, const QDate &to, const QString &extension);
// Tooltip of one bar: "ККМ 1, 05.12.2026: 1 234,50 руб.".
QString RevenueTooltip(const QString &kkm, const QDate &day, qint64 kopecks);
// The chart shows at most this many days; a longer period gets this message instead.
inline constexpr int MaxRevenueDays = 731;
QString RevenuePeriodProblem(const QDate &from, const QDate &to);
// The lines under the chart: entries left out.
QStringList RevenueNotes(const Revenue &revenue);

} // namespace xr::views
