#pragma once
// The one way the console reads a table: open it shared, walk it, always close it,
// keep what was read and say how far it got. The exchange module writes the same files
// at the same time, so a walk can meet a record that fails to read; what was read up
// to there stays with the caller.
//
// Table is TDBF; the functions are templates so tests can drive a scripted table.
#include <QString>

#include <exception>
#include <type_traits>

namespace xr::storage {

enum class WalkOrder { Forward, Backward };

struct WalkReport {
    bool opened = false; // the table could be opened
    int records = 0;     // RecordCount at open
    int visited = 0;     // records handed to the visitor
    bool stopped = false; // the visitor ended the walk early
    QString error;       // the first error met, empty when none

    // Every record was visited (or the visitor stopped on purpose) without an error.
    bool complete() const { return opened && error.isEmpty() && (stopped || visited == records); }
};

namespace detail {
inline QString messageOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Drops a record appended and not finished by a body that failed, so that the close
// cannot publish it (a table without Cancel, such as a test's script, has none to drop).
template <class Table>
void cancelQuietly(Table &dbf)
{
    if constexpr (requires { dbf.Cancel(); }) {
        try {
            dbf.Cancel();
        } catch (...) {
        }
    }
}

template <class Table>
void closeQuietly(Table &dbf)
{
    try {
        dbf.Close();
    } catch (...) {
    }
}
} // namespace detail

// Runs visit(recNo) for every record of an open table, from the first record with Next
// or from the last with Prior. A visitor returning bool ends the walk on false. Errors
// of the table or the visitor propagate; `visited` counts the records handed over.
template <class Table, class Visit>
void WalkRecords(Table &dbf, Visit &&visit, WalkReport &report, WalkOrder order = WalkOrder::Forward)
{
    const int records = dbf.RecordCount();
    report.records = records;
    if (records < 1)
        return;
    if (order == WalkOrder::Forward)
        dbf.First();
    else
        dbf.Last();
    for (int k = 1; k <= records; ++k) {
        if (k > 1) {
            if (order == WalkOrder::Forward)
                dbf.Next();
            else
                dbf.Prior();
        }
        const int recNo = order == WalkOrder::Forward ? k : records - k + 1;
        ++report.visited;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit, int>, bool>) {
            if (!visit(recNo)) {
                report.stopped = true;
                return;
            }
        } else {
            visit(recNo);
        }
    }
}

// Opens `table` shared and runs body(report) on the open table; the table is closed
// again whatever happens (a close error is ignored). An error ends the body and is
// kept in the report; what the body left unwritten (an appended record, values not
// posted) is dropped then, never written by the close.
template <class Table, class Body>
WalkReport WithSharedTable(Table &dbf, const QString &table, Body &&body)
{
    WalkReport report;
    try {
        dbf.SetTableName(table);
        dbf.SetExclusive(false);
        dbf.Open();
        report.opened = true;
    } catch (const std::exception &e) {
        report.error = detail::messageOf(e);
        detail::closeQuietly(dbf); // a failed header read leaves the table marked open
        return report;
    }
    try {
        body(report);
    } catch (const std::exception &e) {
        report.error = detail::messageOf(e);
        detail::cancelQuietly(dbf);
    }
    detail::closeQuietly(dbf);
    return report;
}

// Open shared, walk every record (see WalkRecords), always close.
template <class Table, class Visit>
WalkReport WalkTable(Table &dbf, const QString &table, Visit &&visit, WalkOrder order = WalkOrder::Forward)
{
    return WithSharedTable(dbf, table, [&](WalkReport &report) { WalkRecords(dbf, visit, report, order); });
}

} // namespace xr::storage
