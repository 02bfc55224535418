/*
 * Turns the shown grids' rows into CSV lines, and builds the file name for a given day.
 */
#include "StatisticsCsv.h"

#include "ReportFiles.h"

namespace xr::views {

QList<QStringList> StatisticsCsvLines(const QStringList &headers, const QList<GridRows> &grids)
{
    QList<QStringList> lines{QStringList{QStringLiteral("Касса")} + headers};
    for (qsizetype k = 0; k < grids.size(); ++k)
        for (const QStringList &row : grids[k]) {
            bool empty = true;
            for (const QString &cell : row)
                empty = empty && cell.isEmpty();
            if (!empty)
                lines << (QStringList{QString::number(k + 1)} + row);
        }
    return lines;
}

QString StatisticsFileName(const QString &name, const QDate &day)
{
    return name + u' ' + services::ReportDate(day) + QStringLiteral(".csv");
}

} // namespace xr::views
