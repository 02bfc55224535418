/*
 * Writes a file whole or not at all. open() clears stale temporaries and makes a fresh one with
 * mkostemp, then locks it with flock for as long as its descriptor stays open. write() fills the
 * temporary, and commit() optionally fsyncs it and renames it onto the target. discard() runs from
 * the destructor and on any commit failure and unlinks the temporary, so an object left
 * uncommitted leaves the target as it was. The lock lets removeStaleTemporaries tell a live
 * writer's temporary from one whose process is gone.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xr::services {

AtomicFile::AtomicFile(QString hostPath, QString temporaryBase)
    : path_(std::move(hostPath)), temporaryBase_(std::move(temporaryBase))
{
}

// Sets the errno and its text together, so that error() and systemError() describe the same
// failure.
void AtomicFile::failWith(int code)
{
    errno_ = code;
    error_ = QString::fromLocal8Bit(std::strerror(code));
}

AtomicFile::~AtomicFile() { discard(); }

// temp_ holds the encoded path with the six characters that mkostemp filled in; it is empty when
// nothing is open.
QString AtomicFile::temporaryName() const { return QFile::decodeName(temp_); }

bool AtomicFile::isTemporaryName(const QString &name, const QString &base)
{
    // Exactly seven characters must follow base: the dot and six more. With base "kassbook.dbf"
    // (12 characters), "kassbook.dbf.a1B2c3" (19) passes and "kassbook.dbf.bak" (16) does not.
    if (name.size() != base.size() + 7 || !name.startsWith(base) || name.at(base.size()) != u'.')
        return false;
    for (qsizetype i = base.size() + 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

int AtomicFile::removeStaleTemporaries(const QString &hostPath)
{
    const QFileInfo target(hostPath);
    const QString base = target.fileName();
    QDir dir = target.absoluteDir();
    int removed = 0;
    // The glob only narrows the listing, and isTemporaryName makes the real check; Hidden and
    // System keep Qt's default filter from skipping a candidate.
    const QStringList names = dir.entryList({base + QStringLiteral(".??????")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isTemporaryName(name, base))
            continue;
        const QByteArray candidate = QFile::encodeName(dir.filePath(name));
        // Never follow a link, and only plain files count.
        const int fd = ::open(candidate.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // fstat on the open descriptor checks the file that was actually opened rather than the
        // name. The non-blocking lock fails while a live writer holds its temporary.
        struct stat st {};
        // A writer holds its temporary locked until it renames or drops it; a lock that
        // is free means the writer is gone.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(candidate.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

bool AtomicFile::open()
{
    // Dropping any earlier temporary first means a second open() on the same object never leaves
    // the old descriptor and file behind.
    discard();
    error_.clear();
    errno_ = 0;
    // With temporaryBase_ set, the temporaries take that name in the target's folder, while the
    // rename still lands on path_.
    const QString base = temporaryBase_.isEmpty()
                             ? path_
                             : QFileInfo(path_).dir().filePath(temporaryBase_);
    removeStaleTemporaries(base);
    temp_ = QFile::encodeName(base) + ".XXXXXX";
    // mkostemp rewrites the XXXXXX inside temp_ in place, which is why temp_ is a writable byte
    // array. On success, the new file is locked right away and given mode 0644 before open()
    // returns.
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        failWith(errno);
        temp_.clear();
        return false;
    }
    ::flock(fd_, LOCK_EX);
    ::fchmod(fd_, 0644);
    return true;
}

bool AtomicFile::write(const char *data, qint64 len)
{
    if (fd_ < 0) {
        error_ = QStringLiteral("файл не открыт");
        return false;
    }
    // ::write may take fewer bytes than asked, so the loop advances by what was written and
    // retries on EINTR until len reaches 0.
    while (len > 0) {
        const ssize_t w = ::write(fd_, data, size_t(len));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            failWith(errno);
            return false;
        }
        data += w;
        len -= w;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (fd_ < 0) {
        error_ = QStringLiteral("файл не открыт");
        return false;
    }
    // With sync_ off, only the rename runs. On either failure the errno is captured before
    // discard() unlinks the temporary.
    if ((sync_ && ::fsync(fd_) != 0) || ::rename(temp_.constData(), QFile::encodeName(path_).constData()) != 0) {
        failWith(errno);
        discard();
        return false;
    }
    ::close(fd_); // the lock ends with the file, after the rename
    fd_ = -1;
    temp_.clear();
    return true;
}

void AtomicFile::discard()
{
    // fd_ shows whether a temporary exists; when nothing is open, only temp_ is cleared.
    if (fd_ >= 0) {
        ::unlink(temp_.constData());
        ::close(fd_);
        fd_ = -1;
    }
    temp_.clear();
}

bool WriteFileAtomically(const QString &hostPath, const QByteArray &bytes, QString *error)
{
    AtomicFile f(hostPath);
    // && stops at the first failed step, and f's destructor then removes any temporary left
    // behind.
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (!ok && error)
        *error = f.error();
    return ok;
}

} // namespace xr::services
