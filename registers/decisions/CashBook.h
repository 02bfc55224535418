#pragma once
// Decisions of the cash book window TForm15 over base\kassbook.dbf: the register
// entries, the list lines, the lookup of a register's newest entry, the checks of a new
// entry with the running amount, and the append of its record.
#include "DBF.h"
#include "ExchangeContract.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

namespace xr::cashbook {

// Messages.
inline const QString CannotOpen = QStringLiteral("Не могу открыть БД ") + exchange::CashBookTable;
inline const QString LookupCannotOpen = QStringLiteral("ComboSelect^ ") + CannotOpen;
inline const QString NoRegister = QStringLiteral("ККМ не выбрана!");
inline const QString NoRevenue = QStringLiteral("Выручка не введена!");
inline const QString BadRevenue = QStringLiteral("Выручка введена НЕ ВЕРНО!");
inline const QString BadReturns = QStringLiteral("Сумма возврата введена НЕ ВЕРНО!");
inline const QString BadCollected = QStringLiteral("Сумма инкассации введена НЕ ВЕРНО!");
inline const QString BadStartAmount = QStringLiteral("Необнал. сумма на нач. смены введена НЕ ВЕРНО!");

// "ККМ 1" .. "ККМ <npos>", at least one entry and at most nine.
QStringList RegisterEntries(int npos);

// The list line of one record from its fields 1 (register), 2 (date), 3 (time),
// 4 (report number) and 8 (revenue).
QString ListLine(const QString &kkm, const QString &date, const QString &time, const QString &number,
                 const QString &revenue);

// An amount as typed, with every "." made a ",".
QString CommaDecimal(const QString &text);
// The value of an amount written with "," or with the regional decimal separator;
// nullopt when it is not a number (two commas, letters, empty).
std::optional<double> AmountValue(const QString &text);

// A new entry as the window holds it (amounts after CommaDecimal).
struct Entry {
    QString kkm;          // text of the chosen register entry; empty when none is chosen
    QDate date;
    QTime time;
    QString number;       // report number as typed
    QString startAmount;  // the register's amount at the start of the shift
    QString returns;
    QString collected;
    QString revenue;
};

// The message of the first check the entry fails, empty when it passes: the register,
// the revenue (present, then a number), the returns, the cash collected, the start
// amount, and every value fitting its field of the table.
QString CheckEntry(const Entry &e);

// Start amount + revenue + returns in general format with the regional separator;
// nullopt when one of them is not a number.
std::optional<QString> NewStartAmount(const Entry &e);

// The nine field values of the entry's record, with the new start amount in field 5.
std::array<QString, 9> RecordValues(const Entry &e, const QString &newStartAmount);

// ---- The table ------------------------------------------------------------------------

struct Listing {
    bool opened = false;
    QStringList lines; // one per record read, oldest first
    QString error;     // an error after the table was opened (what was read stays)
};
// Every record of the cash book as its list line.
Listing LoadCashBook(TDBF &dbf);

struct Lookup {
    bool opened = false;
    bool found = false;
    QString number = QStringLiteral("1"); // the next report number
    QString startAmount = QStringLiteral("0");
    QString error; // a table error, or a report number that is not a whole number
};
// The newest record of the register `kkm` (searched from the last record backwards):
// its report number plus one and its field 5 as stored.
Lookup LookupRegister(TDBF &dbf, const QString &kkm);

// The message of the first value that has characters the code page of the open table
// has no place for (a cash book kept in 866 has no «», — or €), naming them; empty when
// every value can be stored.
QString CodePageProblem(const std::array<QString, 9> &values, platform::CodePage cp);

struct Appended {
    bool opened = false;
    QString error; // empty when the record was written
};
// Appends one record with these nine values; the table is always closed again. The
// values are checked against the table's code page before the record is begun, and a
// record whose filling fails is dropped: the table is then as it was.
Appended AppendEntry(TDBF &dbf, const std::array<QString, 9> &values);

} // namespace xr::cashbook
