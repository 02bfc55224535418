#pragma once
// What the report and receipt statistics windows show: the number inside an
// identifier, the register of a report, the two statuses, how far a grid grows, and
// the four register passes over base\upload.dbf and base\download.dbf.
#include "DBF.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace xr::views {

inline constexpr int StatisticsRegisters = 4; // one grid per cash register 1..4
inline constexpr int StatisticsStartRows = 20; // header and 19 data rows

inline const QString SentStatus = QStringLiteral("Отправлен");
inline const QString LoadedStatus = QStringLiteral("Загружено");

// Characters first..last (1-based) of an identifier as a number without its leading
// zeros ("0042" gives "42"), when every one of them is there and is a decimal digit;
// nullopt otherwise (the cell is then left as it is).
std::optional<QString> IdentifierNumber(const QString &id, int first, int last);
// The report's number in the central numbering: characters 5..8, for register 4 the
// characters 3..8.
std::optional<QString> ReportNumber(const QString &id, int kassa);
// The receipt's number: characters 5..8.
std::optional<QString> ReceiptNumber(const QString &id);
// The cash register 1..4 whose digit stands at character 2 of a report identifier;
// 0 when it belongs to none.
int ReportRegister(const QString &id);
// "Отправлен" for the status "1"; nullopt (cell left as it is) for any other value.
std::optional<QString> ReportStatus(const QString &status);
// "Загружено" for the loading states "2" and "3"; nullopt for any other value.
std::optional<QString> ReceiptStatus(const QString &state);
// Row count (header included) a report grid gets for this many reports of its
// register: one row per report when they are more than 19; nullopt: the grid keeps its
// row count.
std::optional<int> ReportGridRows(int matches);

// A cell a load writes, or nullopt for a cell it leaves as it is.
using StatCell = std::optional<QString>;
// What one register pass does to its grid: the row count it sets (nullopt: unchanged),
// then rows 1, 2, ... in order, each from column 0 on. A pass ended by an error keeps
// the rows (and the cells of the last row) written before it.
struct GridFill {
    std::optional<int> rowCount;
    std::vector<std::vector<StatCell>> rows;
};
using StatisticsFill = std::array<GridFill, StatisticsRegisters>;

// The four passes over base\upload.dbf (registers 1..4, in this order): columns "№",
// "П. №", "Дата", "Статус" of every report of the register, in file order. The table is
// opened shared once and always closed; a table that cannot be opened fills nothing,
// and an error inside a pass ends that pass only.
StatisticsFill LoadReportStatistics(TDBF &dbf);
// The four passes over base\download.dbf: every receipt in every grid, columns "№",
// "Дата", "Статус" (the register's own loading state).
StatisticsFill LoadReceiptStatistics(TDBF &dbf);

} // namespace xr::views
