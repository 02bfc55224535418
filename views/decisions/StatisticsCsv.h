#pragma once
// The statistics windows saved as one CSV file: a column "Касса" (1 to 4) first, then the
// grid's own columns, the rows of grid 1, then grid 2, ... exactly as shown; a row with
// no text in any cell is not written.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace xr::views {

// What one grid shows below its header row, row by row.
using GridRows = QList<QStringList>;

QList<QStringList> StatisticsCsvLines(const QStringList &headers, const QList<GridRows> &grids);

inline const QString ReportStatisticsName = QStringLiteral("Статистика отчетов");
inline const QString ReceiptStatisticsName = QStringLiteral("Статистика поступлений");
// "<name> dd.MM.yyyy.csv".
QString StatisticsFileName(const QString &name, const QDate &day);

} // namespace xr::views
