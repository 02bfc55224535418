/*
 * Maps the system's Windows-style paths to host paths through hostPath and does whole-file reads,
 * writes, copies and stat stamps with Qt and stat. SharedFile wraps a POSIX descriptor with two
 * independent layers of advisory locking: a whole-file flock taken at open, which decides shared
 * or exclusive use, and byte-range open-file-description locks through fcntl for parts of the
 * file. SharedFile methods report failure by returning false, and most of them leave the errno
 * text in error_.
 */
#include "Files.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xr::platform {

bool fileExists(const QString &winPath)
{
    const QFileInfo fi(hostPath(winPath));
    // A directory with that name does not count as a file.
    return fi.exists() && !fi.isDir();
}

bool directoryExists(const QString &winPath) { return QFileInfo(hostPath(winPath)).isDir(); }

FileStamp fileStamp(const QString &winPath)
{
    struct stat st {};
    // stat follows symbolic links. Any failure, such as a missing file or a refused lookup, gives
    // the default stamp with exists false.
    if (::stat(QFile::encodeName(hostPath(winPath)).constData(), &st) != 0)
        return {};
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    // Device and inode distinguish a file replaced by a rename from the same file rewritten in
    // place. The change time also moves on metadata changes, which the modification time does not.
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

bool copyFile(const QString &srcWinPath, const QString &dstWinPath)
{
    QFile src(hostPath(srcWinPath));
    if (!src.open(QIODevice::ReadOnly))
        return false;
    // Written under a temporary name and renamed, so a failed copy leaves no half file.
    QSaveFile dst(hostPath(dstWinPath));
    if (!dst.open(QIODevice::WriteOnly))
        return false;
    char buf[64 * 1024];
    for (;;) {
        const qint64 n = src.read(buf, sizeof buf);
        if (n < 0) {
            dst.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (dst.write(buf, n) != n) {
            dst.cancelWriting();
            return false;
        }
    }
    // The temporary file is renamed over dst only here; if commit fails, dst is left as it was.
    return dst.commit();
}

bool deleteFile(const QString &winPath) { return QFile::remove(hostPath(winPath)); }

bool writeFile(const QString &winPath, const QByteArray &content)
{
    QFile f(hostPath(winPath));
    // Unlike copyFile, this writes in place. The file is truncated when it is opened, so a failure
    // partway leaves a short or empty file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(content) == content.size();
    f.close();
    // close flushes Qt's buffer, so checking the error after close catches write failures that the
    // byte count did not show.
    return ok && f.error() == QFile::NoError;
}

bool readFile(const QString &winPath, QByteArray &content, qint64 maxBytes)
{
    QFile f(hostPath(winPath));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file over maxBytes is refused whole, with content left untouched.
    if (f.size() > maxBytes)
        return false;
    content = f.readAll();
    return f.error() == QFile::NoError;
}

SharedFile::~SharedFile() { close(); }

namespace {
int openLocked(const QString &hostPath, int flags, bool exclusive, QString &error)
{
    const QByteArray p = QFile::encodeName(hostPath);
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started later. The
    // mode 0666 only matters with O_CREAT and is reduced by the umask.
    const int fd = ::open(p.constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // Shared opens take a shared advisory lock so that an exclusive holder keeps them
    // out and they keep an exclusive open out.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // The errno text is taken before ::close, which could overwrite errno.
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

bool SharedFile::open(const QString &hostPath, bool exclusive)
{
    // Reopening first closes any previous descriptor, which drops its locks.
    close();
    fd_ = openLocked(hostPath, O_RDWR, exclusive, error_);
    if (fd_ >= 0) {
        struct stat st {};
        // open refuses anything that is not a regular file, such as a FIFO.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error_ = QStringLiteral("not a regular file");
            close();
        }
    }
    return fd_ >= 0;
}

bool SharedFile::create(const QString &hostPath, bool exclusive)
{
    close();
    fd_ = openLocked(hostPath, O_RDWR | O_CREAT | O_TRUNC, exclusive, error_);
    return fd_ >= 0;
}

void SharedFile::close()
{
    if (fd_ >= 0) {
        ::close(fd_); // closing releases the lock
        fd_ = -1;
    }
}

bool SharedFile::readAt(int64_t offset, void *buf, int64_t len) const
{
    // A length of zero succeeds without reading anything.
    if (fd_ < 0 || offset < 0 || len < 0)
        return false;
    auto *p = static_cast<char *>(buf);
    while (len > 0) {
        // pread leaves the file position alone, so reads at different offsets do not disturb each
        // other. A short read loops for the rest. A return of 0 means end of file, so reading past
        // the end fails: for a 100-byte file, readAt(90, buf, 20) gets 10 bytes, then 0, and
        // returns false.
        const ssize_t n = ::pread(fd_, p, size_t(len), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += n;
        len -= n;
    }
    return true;
}

bool SharedFile::writeAt(int64_t offset, const void *buf, int64_t len)
{
    if (fd_ < 0 || offset < 0 || len < 0)
        return false;
    const auto *p = static_cast<const char *>(buf);
    while (len > 0) {
        // Works like readAt, but on failure it also records the errno text, which the const readAt
        // cannot do.
        const ssize_t n = ::pwrite(fd_, p, size_t(len), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        p += n;
        offset += n;
        len -= n;
    }
    return true;
}

namespace {
bool setRangeLock(int fd, short type, int64_t offset, int64_t len)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = off_t(len);
    // Locks of the open file description, not of the process: closing another
    // descriptor of the same file does not drop them.
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        // A signal interrupts the wait, and the wait is then resumed. Any other error is returned.
        if (errno != EINTR)
            return false;
    }
    return true;
}
} // namespace

bool SharedFile::lockRange(int64_t offset, int64_t len, bool exclusive)
{
    // For fcntl a length of 0 would mean up to the end of the file, however far it grows, so such
    // a length is refused here.
    if (fd_ < 0 || offset < 0 || len <= 0)
        return false;
    if (setRangeLock(fd_, exclusive ? F_WRLCK : F_RDLCK, offset, len))
        return true;
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void SharedFile::unlockRange(int64_t offset, int64_t len)
{
    // Failures here are ignored and error_ is not set.
    if (fd_ >= 0 && len > 0)
        setRangeLock(fd_, F_UNLCK, offset, len);
}

int64_t SharedFile::size() const
{
    struct stat st {};
    // Returns -1 when closed or when fstat fails. The size is read afresh on every call.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

} // namespace xr::platform
