/*
 * Holds the cash book decisions apart from the window. CheckEntry validates a typed entry step by
 * step, NewStartAmount derives the running amount, and RecordValues lays out the nine field values
 * in table order. The table functions go through storage::WalkTable or WithSharedTable, which open
 * and close the table around a callback. LookupRegister supplies the next report number and the
 * start amount. AppendEntry writes the record only after the code page check passes.
 */
#include "CashBook.h"

#include "CodePage.h"
#include "ExchangeContract.h"
#include "Gvar.h"
#include "IniFile.h"
#include "Regional.h"
#include "TableWalk.h"

#include <algorithm>

namespace xr::cashbook {

namespace kb = exchange::kassbook;

QStringList RegisterEntries(int npos)
{
    QStringList entries;
    // npos is clamped, so 0 or a negative value still gives "ККМ 1", and a value above
    // MaxRegisters gives MaxRegisters entries.
    for (int n = 1; n <= std::clamp(npos, 1, exchange::MaxRegisters); ++n)
        entries << QStringLiteral("ККМ %1").arg(n);
    return entries;
}

QString ListLine(const QString &kkm, const QString &date, const QString &time, const QString &number,
                 const QString &revenue)
{
    // For example: "ККМ 1    01.02.2009 9:05:00    смена 12    Выручка - 1500,5".
    return kkm + QStringLiteral("    ") + date + QLatin1Char(' ') + time + QStringLiteral("    смена ") + number +
           QStringLiteral("    Выручка - ") + revenue;
}

QString CommaDecimal(const QString &text) { return QString(text).replace(QLatin1Char('.'), QLatin1Char(',')); }

std::optional<double> AmountValue(const QString &text)
{
    QString t = text;
    // Typed commas become the regional separator, so "1500,5" still parses when the separator is
    // '.'. A '.' in the text is passed through unchanged, so with a comma separator it is
    // rejected.
    t.replace(QLatin1Char(','), platform::decimalSeparator());
    return platform::strToFloat(t);
}

namespace {
// What the user knows each field of the record by, for the message of a value that
// does not fit.
const char *const FieldLabels[9] = {"ККМ",          "Дата:",       "Время:",  "№ Отчета:", "Необнал. сумма на нач. смены",
                                    "Сумма возвратов:", "Инкассация:", "Выручка", ""};

// The amount check: only digits and commas (the character test), then a number.
bool isAmount(const QString &text) { return IsNumber(text) && AmountValue(text).has_value(); }

// The value as the table component stores it in a character field: trailing blanks
// and control characters dropped.
QStringView storedPart(const QString &value)
{
    qsizetype len = value.size();
    while (len > 0 && value.at(len - 1).unicode() <= 0x20)
        --len;
    return QStringView(value).left(len);
}

// field runs from 1 to 9; field 9 has an empty label.
QString labelOf(int field) { return QString::fromUtf8(FieldLabels[field - 1]); }

// The value as the table component would store it in a character field of the cash
// book: code page 1251, 100 bytes.
QString fieldProblem(int field, const QString &value)
{
    // encode gives nullopt when a character has no place in 1251. Since 1251 uses one byte per
    // character, the byte count equals the character count.
    const auto bytes = platform::encode(storedPart(value), platform::CodePage::Win1251);
    const QString label = labelOf(field);
    if (!bytes)
        return QStringLiteral("Недопустимые символы в поле \"%1\"!").arg(label);
    if (bytes->size() > kb::FieldWidth)
        return QStringLiteral("Слишком длинное значение в поле \"%1\": не более %2 символов!").arg(label).arg(kb::FieldWidth);
    return QString();
}
} // namespace

QString CheckEntry(const Entry &e)
{
    if (e.kkm.isEmpty())
        return NoRegister;
    if (e.revenue.isEmpty())
        return NoRevenue;
    if (!isAmount(e.revenue))
        return BadRevenue;
    if (!isAmount(e.returns))
        return BadReturns;
    if (!isAmount(e.collected))
        return BadCollected;
    // The three amounts were checked above, so this step fails only when the start amount is not a
    // number. The cash collected is not part of the sum.
    const auto start = NewStartAmount(e);
    if (!start)
        return BadStartAmount;
    const auto values = RecordValues(e, *start);
    // Fields are checked in table order, and only the first problem is reported.
    for (int field = 1; field <= 9; ++field) {
        const QString problem = fieldProblem(field, values[size_t(field - 1)]);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

std::optional<QString> NewStartAmount(const Entry &e)
{
    const auto start = AmountValue(e.startAmount);
    const auto revenue = AmountValue(e.revenue);
    const auto returns = AmountValue(e.returns);
    if (!start || !revenue || !returns)
        return std::nullopt;
    // For example, start "100", revenue "1500,5" and returns "0" give 1600.5, written as "1600,5"
    // with a comma separator.
    return platform::floatToStr(*start + *revenue + *returns);
}

std::array<QString, 9> RecordValues(const Entry &e, const QString &newStartAmount)
{
    std::array<QString, 9> v;
    // Positions come from the kb field numbers minus one, so the array follows the table's field
    // order and not the struct's. Field 9 always gets kb::NotSent.
    v[kb::Register - 1] = e.kkm;
    v[kb::Date - 1] = platform::dateToStr(e.date);
    v[kb::Time - 1] = platform::timeToStr(e.time);
    v[kb::Number - 1] = e.number;
    v[kb::StartAmount - 1] = newStartAmount;
    v[kb::Returns - 1] = e.returns;
    v[kb::Collected - 1] = e.collected;
    v[kb::Revenue - 1] = e.revenue;
    v[kb::ToBase - 1] = kb::NotSent;
    return v;
}

Listing LoadCashBook(TDBF &dbf)
{
    Listing out;
    const auto report = storage::WalkTable(dbf, exchange::CashBookTable, [&](int) {
        out.lines << ListLine(dbf.GetFieldData(kb::Register), dbf.GetFieldData(kb::Date), dbf.GetFieldData(kb::Time),
                              dbf.GetFieldData(kb::Number), dbf.GetFieldData(kb::Revenue));
    });
    out.opened = report.opened;
    // A read error is kept only when the table was opened; the lines already read are kept with
    // it.
    if (report.opened)
        out.error = report.error;
    return out;
}

Lookup LookupRegister(TDBF &dbf, const QString &kkm)
{
    Lookup out;
    QString number;
    const auto report = storage::WalkTable(
        dbf, exchange::CashBookTable,
        [&](int) {
            // Returning true continues the backward walk. The first match is therefore the newest
            // record of that register, and returning false stops there.
            if (dbf.GetFieldData(kb::Register) != kkm)
                return true;
            out.found = true;
            number = dbf.GetFieldData(kb::Number);
            out.startAmount = dbf.GetFieldData(kb::StartAmount);
            return false;
        },
        storage::WalkOrder::Backward);
    out.opened = report.opened;
    if (!report.opened)
        return out;
    out.error = report.error;
    if (out.found) {
        int n = 0;
        if (TIniFile::ParseInteger(number, n))
            out.number = QString::number(qint64(n) + 1);
        else if (out.error.isEmpty())
            out.error = QStringLiteral("Номер отчета последней смены %1 не является целым числом: \"%2\"").arg(kkm, number);
    }
    return out;
}

QString CodePageProblem(const std::array<QString, 9> &values, platform::CodePage cp)
{
    for (int field = 1; field <= 9; ++field) {
        const QString bad = platform::unencodable(storedPart(values[size_t(field - 1)]), cp);
        if (!bad.isEmpty())
            return QStringLiteral("Недопустимые символы в поле \"%1\": %2 - их нет в кодировке %3 таблицы %4!")
                .arg(labelOf(field), bad, platform::codePageName(cp), exchange::CashBookTable);
    }
    return QString();
}

Appended AppendEntry(TDBF &dbf, const std::array<QString, 9> &values)
{
    QString refused;
    const auto report = storage::WithSharedTable(dbf, exchange::CashBookTable, [&](storage::WalkReport &) {
        // The check uses the open table's own code page and runs before Append, so a refusal
        // leaves the table untouched.
        refused = CodePageProblem(values, dbf.TextCodePage());
        if (!refused.isEmpty())
            return;
        dbf.Append();
        try {
            for (int field = 1; field <= 9; ++field)
                dbf.SetFieldData(field, values[size_t(field - 1)]);
            dbf.Post();
        } catch (const ED &) {
            // Closing would add the record blank: it is dropped instead.
            try {
                // The Cancel's own error is swallowed so that the original exception from filling
                // or posting is the one that propagates.
                dbf.Cancel();
            } catch (const ED &) {
            }
            throw;
        }
    });
    if (!refused.isEmpty())
        return {true, refused};
    return {report.opened, report.opened ? report.error : QString()};
}

} // namespace xr::cashbook
