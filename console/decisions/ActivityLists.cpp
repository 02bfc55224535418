/*
 * Builds the console's event log, receipts list and unsent-reports list without widgets.
 * ReceiptLines and UnsentReportLines walk a DBF table inside WithSharedTable and stop at a cap of
 * lines. Changes compares two Observations and returns event texts. Gatherer keeps the previous
 * observation and a first-tick flag, adds each change to its EventLog, and keeps both table lists
 * in StampedValues that run their reader only when the table has changed.
 */
#include "ActivityLists.h"

#include "ExchangeContract.h"
#include "Gvar.h"
#include "Paths.h"
#include "TableWalk.h"

#include <QFileInfo>

namespace xr::activity {

QString NumberInside(const QString &id, int first, int last)
{
    // Positions are 1-based. Example: id "AB000123" with first 3 and last 8 gives "000123", so the
    // result is "123". An id too short to hold the range gives a shorter part, and so an empty
    // result.
    const QString part = id.mid(first - 1, last - first + 1);
    if (part.size() != last - first + 1 || !IsDigits(part))
        return QString();
    // The conversion drops leading zeros: "000" gives "0".
    return QString::number(part.toLongLong());
}

QStringList ReceiptLines(TDBF &dbf, const QString &table)
{
    namespace d = xr::exchange::download;
    QStringList lines;
    storage::WithSharedTable(dbf, table, [&](storage::WalkReport &report) {
        // A table with fewer fields than the last register-state column gives no lines.
        if (dbf.FieldCount() < d::LastRegisterState)
            return;
        storage::WalkRecords(
            dbf,
            [&](int) {
                const QString id = dbf.GetFieldData(d::Receipt);
                int loaded = 0;
                // Counts how many of the four register-state fields IsLoaded accepts, from 0 to 4.
                for (int kassa = 1; kassa <= 4; ++kassa)
                    loaded += d::IsLoaded(dbf.GetFieldData(d::RegisterState(kassa))) ? 1 : 0;
                const QString number = NumberInside(id, d::NumberFirstChar, d::NumberLastChar);
                lines.append(QStringLiteral("№ %1 от %2: загружено на %3 из 4 касс")
                                 .arg(number.isEmpty() ? id : number, dbf.GetFieldData(d::Date))
                                 .arg(loaded));
                // Returning false stops the walk after kReceiptLines lines; walking backward puts
                // the newest receipts first.
                return lines.size() < kReceiptLines;
            },
            report, storage::WalkOrder::Backward);
    });
    return lines;
}

QStringList UnsentReportLines(TDBF &dbf, const QString &table)
{
    namespace u = xr::exchange::upload;
    QStringList lines;
    storage::WithSharedTable(dbf, table, [&](storage::WalkReport &report) {
        if (dbf.FieldCount() < u::Status)
            return;
        storage::WalkRecords(
            dbf,
            [&](int) {
                // Sent reports are skipped and do not count toward the cap.
                if (dbf.GetFieldData(u::Status) == u::Sent)
                    return true;
                const QString id = dbf.GetFieldData(u::Report);
                // The register is the single character at RegisterChar.
                const QString kassa = id.mid(u::RegisterChar - 1, 1);
                const QString number = NumberInside(id, u::NumberFirstChar, u::NumberLastChar);
                lines.append(QStringLiteral("Касса %1, отчет № %2 от %3: не отправлен")
                                 .arg(kassa, number.isEmpty() ? id : number, dbf.GetFieldData(u::Date)));
                // The walk stops once kReportLines unsent reports are listed.
                return lines.size() < kReportLines;
            },
            report);
    });
    return lines;
}

QStringList Changes(const Observation &before, const Observation &now, bool first)
{
    QStringList events;
    auto module = [&](bool was, bool is, const QString &name) {
        // On the first observation each module is reported in its current state; later, only when
        // its state flips.
        if (is && (first || !was))
            events.append(name + QStringLiteral(" работает"));
        else if (!is && (first || was))
            events.append(name + QStringLiteral(" не запущен, запускаю"));
    };
    module(before.exchangeRunning, now.exchangeRunning, QStringLiteral("Модуль обмена"));
    module(before.updaterRunning, now.updaterRunning, QStringLiteral("Модуль обновлений"));
    // Dialing and hanging up are logged only when the program appears, not when it ends.
    if (now.dialing && !before.dialing)
        events.append(QStringLiteral("Запущено подключение к Интернету (rasc.exe)"));
    if (now.hangingUp && !before.hangingUp)
        events.append(QStringLiteral("Запущено отключение от Интернета (rasd.exe)"));
    // On the first tick the previous state is empty, so a connected state is logged but "НЕ
    // ПОДКЛЮЧЕН" is not.
    if (now.internetState != before.internetState && !now.internetState.isEmpty() &&
        !(first && now.internetState == QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН")))
        events.append(now.internetState);
    // Register lines are compared only after a finished pass, and only new lines are logged; lines
    // that vanish are not.
    if (now.sweepComplete) {
        for (const QString &line : now.registerLines)
            if (!before.registerLines.contains(line))
                events.append(line);
    }
    for (const QString &f : now.flagFiles)
        if (!before.flagFiles.contains(f))
            events.append(QStringLiteral("Появился файл ") + f);
    // A flag file is logged once when it appears and once when it disappears.
    for (const QString &f : before.flagFiles)
        if (!now.flagFiles.contains(f))
            events.append(QStringLiteral("Исчез файл ") + f);
    return events;
}

bool Gatherer::Observe(const QStringList &processes, const TMonitorSnapshot &state,
                       const QStringList &registerLines, const QStringList &flagFiles)
{
    namespace ex = xr::exchange;
    Observation now;
    now.internetState = state.InternetState;
    now.sweepComplete = state.SweepComplete;
    // While a pass is unfinished, the last finished pass's lines are kept, so the next finished
    // pass is compared with them and not with an empty list.
    now.registerLines = now.sweepComplete ? registerLines : last_.registerLines;
    now.flagFiles = flagFiles;
    now.exchangeRunning = processes.contains(ex::ExchangeProgram);
    now.updaterRunning = processes.contains(ex::UpdaterProgram);
    now.dialing = processes.contains(ex::DialProgram);
    now.hangingUp = processes.contains(ex::HangUpProgram);
    const QStringList changes = Changes(last_, now, first_);
    first_ = false;
    last_ = now;
    for (const QString &c : changes)
        events_.Add(c);
    return !changes.isEmpty();
}

bool Gatherer::RefreshExchangeLists(TDBF &dbf)
{
    bool changed = false;
    // changed is set only when StampedValue calls the reader, that is when the table has changed.
    receipts_.Get(exchange::DownloadTable, [&] {
        changed = true;
        return ReceiptLines(dbf, exchange::DownloadTable);
    });
    reports_.Get(exchange::UploadTable, [&] {
        changed = true;
        return UnsentReportLines(dbf, exchange::UploadTable);
    });
    return changed;
}

void EventLog::Add(const QString &event, const QDateTime &when)
{
    lines_.append(when.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + event);
    // Only the newest kEventLogLimit lines are kept; the oldest go first.
    while (lines_.size() > kEventLogLimit)
        lines_.removeFirst();
}

} // namespace xr::activity
