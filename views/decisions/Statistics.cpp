/*
 * Builds what the report and receipt statistics windows show, one GridFill per register, from the
 * upload and download tables. The table is opened shared once, and inside it each register gets
 * its own pass; runPass keeps an error from ending the other registers' passes. Identifiers are
 * cut into numbers and registers by the helpers above the loaders, and a nullopt cell is one the
 * window leaves unchanged.
 */
#include "Statistics.h"

#include "ExchangeContract.h"
#include "Gvar.h"
#include "TableWalk.h"

namespace xr::views {

namespace {
// The report statistics of register 4 read the number from characters 3..8.
constexpr int Register4NumberFirstChar = 3;

namespace up = exchange::upload;
namespace down = exchange::download;

// Runs one register pass; an error ends that pass only, what it filled stays.
template <class Pass>
void runPass(Pass &&pass)
{
    // An exception ends only this register's pass; the rows it already added to its grid stay.
    try {
        pass();
    } catch (const std::exception &) {
    }
}
} // namespace

std::optional<QString> IdentifierNumber(const QString &id, int first, int last)
{
    // The characters must lie inside the identifier: with first 5 and last 8, an identifier of 7
    // characters gives nullopt.
    if (first < 1 || last < first || id.size() < last)
        return std::nullopt;
    // Characters 5..8 are the four at index 4 onwards.
    const auto value = DigitsValue(QStringView(id).mid(first - 1, last - first + 1));
    if (!value)
        return std::nullopt;
    // Written back as a number, which drops leading zeros.
    return QString::number(*value);
}

std::optional<QString> ReportNumber(const QString &id, int kassa)
{
    return IdentifierNumber(id, kassa == 4 ? Register4NumberFirstChar : up::NumberFirstChar, up::NumberLastChar);
}

std::optional<QString> ReceiptNumber(const QString &id)
{
    return IdentifierNumber(id, down::NumberFirstChar, down::NumberLastChar);
}

int ReportRegister(const QString &id)
{
    if (id.size() < up::RegisterChar)
        return 0;
    const char16_t c = id.at(up::RegisterChar - 1).unicode();
    // Only the digits '1' to '4' name a register; '0', '5' or a letter give 0.
    return c >= u'1' && c <= u'0' + StatisticsRegisters ? int(c - u'0') : 0;
}

std::optional<QString> ReportStatus(const QString &status)
{
    return status == up::Sent ? std::optional<QString>(SentStatus) : std::nullopt;
}

std::optional<QString> ReceiptStatus(const QString &state)
{
    return down::IsLoaded(state) ? std::optional<QString>(LoadedStatus) : std::nullopt;
}

std::optional<int> ReportGridRows(int matches)
{
    // A grid has 19 data rows to begin with: 19 reports give nullopt, 25 give 26 rows.
    return matches > StatisticsStartRows - 1 ? std::optional<int>(matches + 1) : std::nullopt;
}

StatisticsFill LoadReportStatistics(TDBF &dbf)
{
    StatisticsFill fill;
    storage::WithSharedTable(dbf, exchange::UploadTable, [&](storage::WalkReport &) {
        for (int k = 1; k <= StatisticsRegisters; ++k) {
            GridFill &grid = fill[size_t(k - 1)];
            runPass([&] {
                // First walk: how many rows the register needs.
                storage::WalkReport counted, filled;
                int matches = 0;
                storage::WalkRecords(dbf, [&](int) {
                    if (ReportRegister(dbf.GetFieldData(up::Report)) == k)
                        ++matches;
                }, counted);
                grid.rowCount = ReportGridRows(matches);
                // Second walk: its reports in file order.
                storage::WalkRecords(dbf, [&](int) {
                    const QString id = dbf.GetFieldData(up::Report);
                    if (ReportRegister(id) != k)
                        return;
                    auto &row = grid.rows.emplace_back();
                    // The row's "№" is its place among this register's reports: 1, 2, ...
                    row.push_back(QString::number(grid.rows.size()));
                    row.push_back(ReportNumber(id, k));
                    row.push_back(dbf.GetFieldData(up::Date));
                    row.push_back(ReportStatus(dbf.GetFieldData(up::Status)));
                }, filled);
            });
        }
    });
    return fill;
}

StatisticsFill LoadReceiptStatistics(TDBF &dbf)
{
    StatisticsFill fill;
    storage::WithSharedTable(dbf, exchange::DownloadTable, [&](storage::WalkReport &) {
        // Every receipt appears in every register's grid, so the count is taken once.
        const int records = dbf.RecordCount();
        for (int k = 1; k <= StatisticsRegisters; ++k) {
            // An empty table adds nothing to any grid, not even a row count.
            if (records < 1)
                break; // the grids keep their row counts
            GridFill &grid = fill[size_t(k - 1)];
            // One row per receipt plus the header.
            grid.rowCount = records + 1;
            runPass([&] {
                storage::WalkReport walked;
                storage::WalkRecords(dbf, [&](int) {
                    auto &row = grid.rows.emplace_back();
                    row.push_back(ReceiptNumber(dbf.GetFieldData(down::Receipt)));
                    row.push_back(dbf.GetFieldData(down::Date));
                    row.push_back(ReceiptStatus(dbf.GetFieldData(down::RegisterState(k))));
                }, walked);
            });
        }
    });
    return fill;
}

} // namespace xr::views
