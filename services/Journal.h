#pragma once
// The console's journal: every line of its event log, with date and time, appended to
// journal\YYYY-MM-DD.log in the program folder (UTF-8, one line per event, written at
// once with one system call, never buffered). Files of days older than the kept period
// are removed at start; today's tail brings the day's history back after a restart.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace xr::services {

class TJournal {
public:
    static constexpr int KeepDays = 90;
    static constexpr int TailLines = 50;

    // hostFolder: the journal folder (a host path); it is made by the first write.
    explicit TJournal(QString hostFolder);

    // "YYYY-MM-DD.log"
    static QString FileName(const QDate &day);
    // journal\YYYY-MM-DD.log, as the console names it in messages.
    static QString WindowsName(const QDate &day);

    // Appends "YYYY-MM-DD HH:mm:ss " + event as one line; the event is made one line
    // first. Returns the text to show once in the event log when this write failed and
    // the one before it did not; empty otherwise. Never throws.
    QString Append(const QString &event, const QDateTime &when);

    // Removes the day files older than keepDays before today (by the date in their name);
    // anything else in the folder stays. Returns how many were removed.
    int RemoveOld(const QDate &today, int keepDays = KeepDays) const;

    // The last `count` lines of the day's file as the event log shows them
    // ("HH:mm:ss event"), oldest first; empty when there is no file.
    QStringList Tail(const QDate &day, int count = TailLines) const;

    const QString &folder() const { return folder_; }

private:
    QString folder_;
    bool failing_ = false;
};

} // namespace xr::services
