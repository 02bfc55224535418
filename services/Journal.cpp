/*
 * Keeps one log file per day in one folder. Append adds a timestamped single line with O_APPEND,
 * RemoveOld deletes day files older than a limit, and Tail reads back the last lines of a day.
 * Append returns a message only for the first failure in a run, and it reports again only after a
 * success has cleared the run.
 */
#include "Journal.h"

#include "PlainText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace xr::services {

namespace {
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
constexpr qint64 kTailBytes = 256 * 1024; // enough for 50 lines of any sane length

// Writes all of bytes with O_APPEND; errno is kept on failure.
bool appendAll(const QString &path, const QByteArray &bytes)
{
    // O_APPEND makes each write land at the end of the file, even when other processes append to
    // it at the same time.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as out of space, so the loop cannot spin. errno is
        // restored after close, which may change it.
        if (n <= 0) {
            const int saved = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = saved;
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}
} // namespace

TJournal::TJournal(QString hostFolder) : folder_(std::move(hostFolder)) {}

QString TJournal::FileName(const QDate &day) { return day.toString(kDayFormat) + QStringLiteral(".log"); }

QString TJournal::WindowsName(const QDate &day) { return QStringLiteral("journal\\") + FileName(day); }

QString TJournal::Append(const QString &event, const QDateTime &when)
{
    const QByteArray line =
        (when.toString(kDayFormat + QStringLiteral(" HH:mm:ss ")) + OneLine(event) + QLatin1Char('\n')).toUtf8();
    QString reason;
    if (!QDir().mkpath(folder_))
        reason = QStringLiteral("не могу создать папку journal");
    else if (!appendAll(folder_ + QLatin1Char('/') + FileName(when.date()), line))
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (reason.isEmpty()) {
        failing_ = false;
        return QString();
    }
    // The first failure returns the message, and later ones return empty until an Append succeeds
    // and clears failing_.
    if (failing_)
        return QString();
    failing_ = true;
    return QStringLiteral("Не удалось записать журнал ") + WindowsName(when.date()) + QStringLiteral(": ") + reason;
}

int TJournal::RemoveOld(const QDate &today, int keepDays) const
{
    static const QRegularExpression dayFile(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    // With today the 10th and keepDays 7, oldestKept is the 3rd: files of the 3rd and later stay,
    // and the 2nd and earlier are removed.
    const QDate oldestKept = today.addDays(-keepDays);
    int removed = 0;
    const QDir dir(folder_);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Only names of exactly "yyyy-MM-dd.log" are considered. A name that matches but is no
        // real day, such as one with month 13, fails isValid and stays.
        const auto m = dayFile.match(name);
        if (!m.hasMatch())
            continue;
        const QDate day = QDate::fromString(m.captured(1), kDayFormat);
        if (day.isValid() && day < oldestKept && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

QStringList TJournal::Tail(const QDate &day, int count) const
{
    QFile f(folder_ + QLatin1Char('/') + FileName(day));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    // Only the last 256 KiB are read, so the cost does not grow with the file.
    const qint64 from = size > kTailBytes ? size - kTailBytes : 0;
    f.seek(from);
    QList<QByteArray> raw = f.read(kTailBytes).split('\n');
    if (from > 0 && !raw.isEmpty())
        raw.removeFirst(); // the read began inside a line
    const QString prefix = day.toString(kDayFormat) + QLatin1Char(' ');
    QStringList lines;
    // Walking from the end and prepending keeps the result in file order with at most count lines.
    // Blank pieces are skipped, such as the empty one after the final newline.
    for (auto it = raw.crbegin(); it != raw.crend() && lines.size() < count; ++it) {
        QString line = OneLine(QString::fromUtf8(*it));
        if (line.trimmed().isEmpty())
            continue;
        // Stripping the day prefix leaves "HH:mm:ss event"; a line without it keeps its text.
        if (line.startsWith(prefix))
            line.remove(0, prefix.size());
        lines.prepend(line);
    }
    return lines;
}

} // namespace xr::services
