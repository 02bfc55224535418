/*
 * Builds the cash book report for a period. Entries chosen by SelectPeriod are sorted by register,
 * date, time and record number. Each register's rows are followed by a subtotal row, and a grand
 * total closes the table, with notes explaining anything unusual. The finished Report is then
 * converted either to CSV lines (raw entry values only) or to a paper table with fixed column
 * widths.
 */
#include "CashBookReport.h"

#include "ExchangeContract.h"
#include "Money.h"
#include "ReportFiles.h"

#include <algorithm>

namespace xr::cashbook {

namespace kb = exchange::kassbook;
using services::CashBookEntry;
using services::KopeckSum;
using RowKind = services::ReportTable::RowKind;

QStringList ReportColumns()
{
    return {QStringLiteral("Касса"),
            QStringLiteral("Дата"),
            QStringLiteral("Время"),
            QStringLiteral("№ отчета"),
            QStringLiteral("Необнал. сумма на нач. смены"),
            QStringLiteral("Сумма возвратов"),
            QStringLiteral("Инкассация"),
            QStringLiteral("Выручка")};
}

QStringList ReportHeading(const ReportRequest &r)
{
    return {ReportTitle, r.storeName,
            QStringLiteral("Касса: ") + (r.kkm.isEmpty() ? QStringLiteral("все кассы") : r.kkm),
            QStringLiteral("с %1 по %2").arg(services::ReportDate(r.from), services::ReportDate(r.to))};
}

QString StoreName(const TSettings &s)
{
    const TMagazin &store = s.Mag[1];
    // Uses the first store of the settings; an FtpDir, when set, is appended in parentheses, as in
    // "Name (dir)".
    return store.FtpDir.isEmpty() ? store.Name : store.Name + QStringLiteral(" (") + store.FtpDir + QLatin1Char(')');
}

QString ReportFileName(const QDate &from, const QDate &to, const QString &extension)
{
    // For example "<ReportTitle> <from>-<to>.csv", with both dates in services::ReportDate form.
    return QStringLiteral("%1 %2-%3.%4").arg(ReportTitle, services::ReportDate(from), services::ReportDate(to), extension);
}

namespace {

// The number of amount fields, inclusive at both ends.
constexpr int AmountColumns = LastAmountField - FirstAmountField + 1;

struct Sums {
    std::array<KopeckSum, AmountColumns> col{};
    void add(const CashBookEntry &e)
    {
        for (int f = FirstAmountField; f <= LastAmountField; ++f)
            if (const auto k = services::ParseKopecks(e.field(f)))
                col[size_t(f - FirstAmountField)].add(*k);
    }
    QStringList cells(const QString &label) const
    {
        // The label goes in the register column, and the three blanks fill the date, time and
        // number columns ahead of the amount cells.
        QStringList c{label, QString(), QString(), QString()};
        for (const KopeckSum &s : col)
            c << (s.overflow ? QStringLiteral("переполнение") : services::FormatKopecks(s.value, true));
        return c;
    }
};

// Time of day for ordering; a time that cannot be read goes after every other of its day.
int timeKey(const CashBookEntry &e) { return e.time ? e.time->msecsSinceStartOfDay() : 24 * 3600 * 1000; }

} // namespace

Report BuildReport(const std::vector<CashBookEntry> &all, const ReportRequest &request, const QString &readError)
{
    Report out;
    out.heading = ReportHeading(request);
    out.columns = ReportColumns();

    services::PeriodEntries period = services::SelectPeriod(all, request.from, request.to, request.kkm);
    out.badDates = period.badDates;
    auto &entries = period.entries;
    // A stable sort plus the record number tie-break keeps the order fully determined even when
    // register, date and time are all equal.
    std::stable_sort(entries.begin(), entries.end(), [](const CashBookEntry *a, const CashBookEntry *b) {
        const QString &ra = a->field(kb::Register), &rb = b->field(kb::Register);
        if (ra != rb)
            return services::RegisterBefore(ra, rb);
        if (*a->date != *b->date)
            return *a->date < *b->date;
        if (timeKey(*a) != timeKey(*b))
            return timeKey(*a) < timeKey(*b);
        return a->recNo < b->recNo;
    });

    bool marked = false;
    Sums total, subtotal;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CashBookEntry &e = *entries[i];
        ReportLine line;
        for (int f = kb::Register; f <= LastAmountField; ++f) {
            const QString &v = e.field(f);
            // stored keeps the raw values for CSV, while cells may carry the mark for display.
            line.stored << v;
            const bool amount = f >= FirstAmountField;
            // An empty amount is left unmarked; only text that does not parse as an amount gets
            // NotAnAmountMark.
            if (amount && !v.isEmpty() && !services::ParseKopecks(v)) {
                line.cells << v + NotAnAmountMark;
                marked = true;
            } else {
                line.cells << v;
            }
        }
        out.lines << line;
        ++out.entries;
        subtotal.add(e);
        total.add(e);
        const bool lastOfRegister =
            i + 1 == entries.size() || entries[i + 1]->field(kb::Register) != e.field(kb::Register);
        if (lastOfRegister) {
            out.lines << ReportLine{RowKind::Subtotal, subtotal.cells(QStringLiteral("Итого ") + e.field(kb::Register)), {}};
            subtotal = Sums{};
        }
    }
    if (out.entries > 0)
        out.lines << ReportLine{RowKind::Total, total.cells(QStringLiteral("Итого")), {}};

    // A reversed period replaces the empty-period note; the other notes can be added alongside
    // either one.
    if (request.from > request.to)
        out.notes << ReversedPeriodNote;
    else if (out.entries == 0)
        out.notes << EmptyPeriodNote;
    if (marked)
        out.notes << NotAnAmountNote;
    if (out.badDates > 0)
        out.notes << services::BadDatesNote(out.badDates);
    if (!readError.isEmpty())
        out.notes << IncompleteReadNote + readError;
    return out;
}

QList<QStringList> ReportCsvLines(const Report &report)
{
    QList<QStringList> lines{report.columns};
    // Only entry rows go to CSV, after the column header row; subtotal and total rows are left
    // out.
    for (const ReportLine &l : report.lines)
        if (l.kind == RowKind::Entry)
            lines << l.stored;
    return lines;
}

services::ReportTable ReportPaper(const Report &report)
{
    services::ReportTable t;
    t.heading = report.heading;
    t.columns = report.columns;
    // One width and one alignment per column, in ReportColumns order: the report number and the
    // four amount columns are right-aligned.
    t.widths = {9, 10, 8, 7, 13, 12, 12, 12};
    t.rightAlign = {false, false, false, true, true, true, true, true};
    for (const ReportLine &l : report.lines)
        t.rows << services::ReportTable::Row{l.kind, l.cells};
    t.notes = report.notes;
    return t;
}

} // namespace xr::cashbook
