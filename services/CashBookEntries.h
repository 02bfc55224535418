#pragma once
// The entries of the cash book (base\kassbook.dbf) as reports read them: every record's
// nine fields in file order, its date and time read back from the regional texts the
// cash book window writes, and the selection of a period. Shared by the cash book report
// and the revenue chart.
#include "DBF.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

namespace xr::services {

struct CashBookEntry {
    int recNo = 0;                 // record number = file order
    std::array<QString, 9> fields; // fields 1..9 as the table component returns them
    std::optional<QDate> date;     // field 2 read as the regional short date
    std::optional<QTime> time;     // field 3 read as the regional long time
    const QString &field(int no) const { return fields[size_t(no - 1)]; }
};

// An entry from its record number and fields, its date and time read.
CashBookEntry EntryOf(int recNo, const std::array<QString, 9> &fields);

struct CashBookRead {
    bool opened = false;
    std::vector<CashBookEntry> entries; // in file order, as far as the walk got
    QString error;                      // a table error after opening (what was read stays)
};
// Walks the whole cash book once, shared, and closes it again.
CashBookRead ReadCashBook(TDBF &dbf);

// The entries of a period (both days included) and, when `kkm` is not empty, of that
// register only (field 1 equal to it). Entries whose date cannot be read are left out
// and counted. A period whose first day is after its last selects nothing.
struct PeriodEntries {
    std::vector<const CashBookEntry *> entries; // in file order
    int badDates = 0;
};
PeriodEntries SelectPeriod(const std::vector<CashBookEntry> &all, const QDate &from, const QDate &to,
                           const QString &kkm = QString());

// The line under a report that counts the entries left out.
QString BadDatesNote(int count);

// Registers in report order: "ККМ 2" before "ККМ 10" (by the number after "ККМ "), any
// other text after those, alphabetically.
bool RegisterBefore(const QString &a, const QString &b);

} // namespace xr::services
