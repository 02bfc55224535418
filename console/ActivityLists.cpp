/*
 * Builds the console's status texts: lines about recent receipts and unsent reports read through
 * TDBF, the events that differ between two observations, and the time-stamped, size-bounded event
 * log. Both table readers go through WithTable, which opens the table shared, runs the reading and
 * closes it afterwards, so a failed read still yields the lines gathered so far.
 */
#include "ActivityLists.h"

#include "ExchangeContract.h"

namespace xr::activity {

// Positions first and last are 1-based and inclusive. Returns empty when id is shorter than last
// or the span holds a non-digit; otherwise leading zeros go but one digit stays, e.g. "AB00420X"
// with 3..7 gives "00420", then "420", and "000" gives "0".
QString NumberInside(const QString &id, int first, int last)
{
    if (id.size() < last)
        return QString();
    const QString part = id.mid(first - 1, last - first + 1);
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    QString trimmed = part;
    while (trimmed.size() > 1 && trimmed.startsWith(QLatin1Char('0')))
        trimmed.remove(0, 1);
    return trimmed;
}

namespace {
// Opens a table shared, runs body, always closes; any table error leaves `lines` as
// far as they were filled.
template <class Body>
void WithTable(TDBF &dbf, const QString &table, Body body)
{
    // A std::exception from opening or reading is swallowed so that the close below still runs.
    try {
        dbf.SetTableName(table);
        dbf.SetExclusive(false);
        dbf.Open();
        body();
    } catch (const std::exception &) {
    }
    try {
        if (dbf.Active())
            dbf.Close();
    } catch (...) {
    }
}
} // namespace

QStringList ReceiptLines(TDBF &dbf, const QString &table)
{
    namespace d = xr::exchange::download;
    QStringList lines;
    WithTable(dbf, table, [&] {
        const int count = dbf.RecordCount();
        // A table with fewer fields than LastRegisterState columns is not read at all.
        if (count < 1 || dbf.FieldCount() < d::LastRegisterState)
            return;
        // Walks from the newest record backwards, moving only after the first one, and stops at
        // kReceiptLines lines or when every record has been seen.
        dbf.Last();
        for (int k = 0; k < count && lines.size() < kReceiptLines; ++k) {
            if (k > 0)
                dbf.Prior();
            const QString id = dbf.GetFieldData(d::Receipt);
            int loaded = 0;
            for (int kassa = 1; kassa <= 4; ++kassa)
                loaded += d::IsLoaded(dbf.GetFieldData(d::RegisterState(kassa))) ? 1 : 0;
            // When the span is not a clean number, the whole id is shown instead.
            const QString number = NumberInside(id, d::NumberFirstChar, d::NumberLastChar);
            lines.append(QStringLiteral("№ %1 от %2: загружено на %3 из 4 касс")
                             .arg(number.isEmpty() ? id : number, dbf.GetFieldData(d::Date))
                             .arg(loaded));
        }
    });
    return lines;
}

QStringList UnsentReportLines(TDBF &dbf, const QString &table)
{
    namespace u = xr::exchange::upload;
    QStringList lines;
    WithTable(dbf, table, [&] {
        const int count = dbf.RecordCount();
        if (count < 1 || dbf.FieldCount() < u::Status)
            return;
        // Walks forward from the first record. Sent reports are skipped without counting toward
        // kReportLines, so the walk may cover every record.
        dbf.First();
        for (int k = 0; k < count && lines.size() < kReportLines; ++k) {
            if (k > 0)
                dbf.Next();
            if (dbf.GetFieldData(u::Status) == u::Sent)
                continue;
            const QString id = dbf.GetFieldData(u::Report);
            const QString kassa = id.size() >= u::RegisterChar ? id.mid(u::RegisterChar - 1, 1) : QString();
            const QString number = NumberInside(id, u::NumberFirstChar, u::NumberLastChar);
            lines.append(QStringLiteral("Касса %1, отчет № %2 от %3: не отправлен")
                             .arg(kassa, number.isEmpty() ? id : number, dbf.GetFieldData(u::Date)));
        }
    });
    return lines;
}

// On the first call each module is reported as running or not, and the not-connected internet
// state stays quiet; later calls report only changes, e.g. a module that has stopped since before
// gives one "не запущен" line.
QStringList Changes(const Observation &before, const Observation &now, bool first)
{
    QStringList events;
    auto module = [&](bool was, bool is, const QString &name) {
        if (is && (first || !was))
            events.append(name + QStringLiteral(" работает"));
        else if (!is && (first || was))
            events.append(name + QStringLiteral(" не запущен, запускаю"));
    };
    module(before.exchangeRunning, now.exchangeRunning, QStringLiteral("Модуль обмена"));
    module(before.updaterRunning, now.updaterRunning, QStringLiteral("Модуль обновлений"));
    if (now.dialing && !before.dialing)
        events.append(QStringLiteral("Запущено подключение к Интернету (rasc.exe)"));
    if (now.hangingUp && !before.hangingUp)
        events.append(QStringLiteral("Запущено отключение от Интернета (rasd.exe)"));
    if (now.internetState != before.internetState && !now.internetState.isEmpty() &&
        !(first && now.internetState == QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН")))
        events.append(now.internetState);
    // Register lines are compared only after a complete sweep, so a partial list announces nothing
    // as new.
    if (now.sweepComplete) {
        for (const QString &line : now.registerLines)
            if (!before.registerLines.contains(line))
                events.append(line);
    }
    for (const QString &f : now.flagFiles)
        if (!before.flagFiles.contains(f))
            events.append(QStringLiteral("Появился файл ") + f);
    for (const QString &f : before.flagFiles)
        if (!now.flagFiles.contains(f))
            events.append(QStringLiteral("Исчез файл ") + f);
    return events;
}

// Each line is prefixed with its time of day; past kEventLogLimit lines, the oldest are dropped
// first.
void EventLog::Add(const QString &event, const QDateTime &when)
{
    lines_.append(when.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + event);
    while (lines_.size() > kEventLogLimit)
        lines_.removeFirst();
}

} // namespace xr::activity
