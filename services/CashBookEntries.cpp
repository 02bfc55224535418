/*
 * Reads cash book records into entries, selects those of a period and register, and orders
 * register names. ReadCashBook walks the table once and copies the nine fields of each record.
 * SelectPeriod returns pointers into the vector it is given, so that vector must outlive the
 * selection.
 */
#include "CashBookEntries.h"

#include "ExchangeContract.h"
#include "Gvar.h"
#include "Regional.h"
#include "TableWalk.h"

namespace xr::services {

CashBookEntry EntryOf(int recNo, const std::array<QString, 9> &fields)
{
    CashBookEntry e;
    e.recNo = recNo;
    e.fields = fields;
    e.date = platform::strToDate(e.field(exchange::kassbook::Date));
    e.time = platform::strToTime(e.field(exchange::kassbook::Time));
    return e;
}

CashBookRead ReadCashBook(TDBF &dbf)
{
    CashBookRead out;
    const auto report = storage::WalkTable(dbf, exchange::CashBookTable, [&](int recNo) {
        std::array<QString, 9> fields;
        // The table numbers fields 1..9, and each is stored at index f-1, which is the index
        // CashBookEntry::field reads.
        for (int f = 1; f <= 9; ++f)
            fields[size_t(f - 1)] = dbf.GetFieldData(f);
        out.entries.push_back(EntryOf(recNo, fields));
    });
    out.opened = report.opened;
    // The error is kept only when the table opened; otherwise opened stays false and error stays
    // empty.
    if (report.opened)
        out.error = report.error;
    return out;
}

PeriodEntries SelectPeriod(const std::vector<CashBookEntry> &all, const QDate &from, const QDate &to,
                           const QString &kkm)
{
    PeriodEntries out;
    for (const CashBookEntry &e : all) {
        // The register is checked first, so an unreadable date of another register is not counted
        // in badDates.
        if (!kkm.isEmpty() && e.field(exchange::kassbook::Register) != kkm)
            continue;
        if (!e.date || !e.date->isValid()) {
            ++out.badDates;
            continue;
        }
        // Both ends are included. With from after to, no date can pass both comparisons.
        if (*e.date >= from && *e.date <= to)
            out.entries.push_back(&e);
    }
    return out;
}

QString BadDatesNote(int count) { return QStringLiteral("Пропущено записей с неверной датой: %1").arg(count); }

namespace {
// The number of a register text "ККМ <digits>"; nullopt for any other text.
std::optional<qint64> registerNumber(const QString &kkm)
{
    static const QString prefix = QStringLiteral("ККМ ");
    if (!kkm.startsWith(prefix))
        return std::nullopt;
    return DigitsValue(QStringView(kkm).mid(prefix.size()));
}
} // namespace

bool RegisterBefore(const QString &a, const QString &b)
{
    const auto na = registerNumber(a), nb = registerNumber(b);
    // When both names have numbers and these differ, the numbers decide: 2 < 10 puts "ККМ 2"
    // first. Equal numbers fall through to comparing the text.
    if (na && nb && *na != *nb)
        return *na < *nb;
    // When exactly one name has a number, that one comes first.
    if (na.has_value() != nb.has_value())
        return na.has_value();
    return a < b;
}

} // namespace xr::services
