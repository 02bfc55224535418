#pragma once
// The console's own three lists beside the status lists:
//  - the event log ("Общий лог событий:"): what the console observed, time-stamped,
//    bounded, newest at the bottom;
//  - incoming receipts ("Входящие поступления:"): the newest receipts of
//    base\download.dbf with how many of the four registers have loaded each;
//  - outgoing reports ("Исходящие отчеты:"): the reports of base\upload.dbf not yet sent.
// Widget-free: the main window feeds observations in and shows the lines out.
#include "DBF.h"
#include "MonitorState.h"
#include "TableStamp.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace xr::activity {

inline constexpr int kEventLogLimit = 500;  // lines kept in the event log
inline constexpr int kReceiptLines = 30;    // newest receipts shown
inline constexpr int kReportLines = 200;    // unsent reports shown at most

// The number inside an identifier: characters first..last (1-based), all digits,
// shown without leading zeros; empty when they are not all digits or missing.
QString NumberInside(const QString &id, int first, int last);

// Lines of the receipts list, newest first, read from the end of the table.
QStringList ReceiptLines(TDBF &dbf, const QString &table);
// Lines of the unsent-reports list, in table order.
QStringList UnsentReportLines(TDBF &dbf, const QString &table);

// What the console saw at one moment, compared with the previous moment to log changes.
struct Observation {
    QString internetState;
    bool sweepComplete = false;
    QStringList registerLines;   // the register list after a finished pass
    QStringList flagFiles;       // flag files that exist now, in a fixed order
    bool exchangeRunning = false;
    bool updaterRunning = false;
    bool dialing = false;        // rasc.exe runs
    bool hangingUp = false;      // rasd.exe runs
};

// Compares two observations and returns the event texts (without time) in a fixed order.
QStringList Changes(const Observation &before, const Observation &now, bool first);

// Appends time-stamped events to a bounded log.
class EventLog {
public:
    void Add(const QString &event, const QDateTime &when = QDateTime::currentDateTime());
    const QStringList &Lines() const { return lines_; }

private:
    QStringList lines_;
};

// What the main window's own three lists show, fed once a supervisor tick.
class Gatherer {
public:
    // Logs what changed since the last tick: the running programs, the monitor's state
    // and register lines (empty unless a pass has finished) and the existing flag files.
    // True when the event log grew.
    bool Observe(const QStringList &processes, const TMonitorSnapshot &state, const QStringList &registerLines,
                 const QStringList &flagFiles);
    const QStringList &Events() const { return events_.Lines(); }

    // Re-reads the receipts and the unsent reports when their table changed (see
    // StampedValue); true when either list was read again.
    bool RefreshExchangeLists(TDBF &dbf);
    const QStringList &Receipts() const { return receipts_.Value(); }
    const QStringList &Reports() const { return reports_.Value(); }

private:
    EventLog events_;
    Observation last_;
    bool first_ = true;
    storage::StampedValue<QStringList> receipts_, reports_;
};

} // namespace xr::activity
