/*
 * Turns the cash book entries into a register-by-day table of kopecks, then into CSV lines, file
 * names, tooltips and notes. RevenueByDay takes its registers from all entries and its days from
 * the period, sums each period entry into its cell and counts the entries it leaves out; the other
 * functions only format its result.
 */
#include "Revenue.h"

#include "ExchangeContract.h"
#include "Money.h"
#include "ReportFiles.h"

#include <algorithm>

namespace xr::views {

namespace kb = exchange::kassbook;

Revenue RevenueByDay(const std::vector<services::CashBookEntry> &all, const QDate &from, const QDate &to)
{
    Revenue out;
    // Registers come from every entry, not only the period's, so the columns are the same whatever
    // period is chosen.
    for (const services::CashBookEntry &e : all)
        if (!out.registers.contains(e.field(kb::Register)))
            out.registers << e.field(kb::Register);
    std::sort(out.registers.begin(), out.registers.end(), services::RegisterBefore);
    if (from.isValid() && to.isValid())
        for (QDate d = from; d <= to; d = d.addDays(1))
            out.days.push_back(d);
    // Every register gets a row of zeros, one per day of the period.
    out.kopecks.assign(size_t(out.registers.size()), std::vector<qint64>(out.days.size(), 0));

    const services::PeriodEntries period = services::SelectPeriod(all, from, to);
    out.badDates = period.badDates;
    for (const services::CashBookEntry *e : period.entries) {
        ++out.entries;
        const auto k = services::ParseKopecks(e->field(kb::Revenue));
        if (!k) {
            ++out.notAmounts;
            continue;
        }
        const size_t r = size_t(out.registers.indexOf(e->field(kb::Register)));
        // Day index counts from `from`: an entry dated two days after it goes to index 2.
        const size_t day = size_t(from.daysTo(*e->date));
        qint64 sum = 0;
        // A sum that would overflow leaves the cell unchanged.
        if (__builtin_add_overflow(out.kopecks[r][day], *k, &sum))
            ++out.notAmounts; // beyond any real day's revenue: left out like a value that is no amount
        else
            out.kopecks[r][day] = sum;
    }
    return out;
}

QList<QStringList> RevenueCsvLines(const Revenue &revenue)
{
    // The header row is "Дата" followed by the registers in the order of the table's rows.
    QList<QStringList> lines{QStringList{QStringLiteral("Дата")} + revenue.registers};
    for (size_t d = 0; d < revenue.days.size(); ++d) {
        QStringList line{services::ReportDate(revenue.days[d])};
        for (size_t r = 0; r < revenue.kopecks.size(); ++r)
            line << services::FormatKopecks(revenue.kopecks[r][d], false);
        lines << line;
    }
    return lines;
}

QString RevenueFileName(const QDate &from, const QDate &to, const QString &extension)
{
    return QStringLiteral("%1 %2-%3.%4").arg(RevenueTitle, services::ReportDate(from), services::ReportDate(to), extension);
}

QString RevenueTooltip(const QString &kkm, const QDate &day, qint64 kopecks)
{
    return QStringLiteral("%1, %2: %3 руб.").arg(kkm, services::ReportDate(day), services::FormatKopecksGrouped(kopecks));
}

QString RevenuePeriodProblem(const QDate &from, const QDate &to)
{
    // Both ends count: from 01.01 to 01.01 is 1 day, so more than 731 days gets the message.
    if (from.isValid() && to.isValid() && from.daysTo(to) + 1 > MaxRevenueDays)
        return QStringLiteral("Слишком длинный период: не более %1 дней").arg(MaxRevenueDays);
    return QString();
}

QStringList RevenueNotes(const Revenue &revenue)
{
    QStringList notes;
    if (revenue.badDates > 0)
        notes << services::BadDatesNote(revenue.badDates);
    if (revenue.notAmounts > 0)
        notes << QStringLiteral("Выручка не является суммой и не учтена: %1").arg(revenue.notAmounts);
    return notes;
}

} // namespace xr::views
