#pragma once
// What the fuzz targets share: the input as a file at a path (the readers under test
// take paths), in memory where possible, and a scratch folder of the process's own.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace xr::fuzz {

// An in-memory file rewritten with each input; Path() names it for fopen and QFile.
class InputFile {
public:
    InputFile() : fd_(memfd_create("fuzz-input", 0))
    {
        if (fd_ < 0)
            std::abort();
    }
    ~InputFile() { ::close(fd_); }
    QString Write(const uint8_t *data, size_t size)
    {
        if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != ssize_t(size))
            std::abort();
        return QStringLiteral("/proc/self/fd/") + QString::number(fd_);
    }

private:
    int fd_;
};

// A fresh, empty folder under /dev/shm (else the temporary folder) for this process.
inline QString ScratchDir(const QString &name)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString dir = base + QStringLiteral("/xr-fuzz-") + name + QLatin1Char('-') + QString::number(getpid());
    QDir(dir).removeRecursively();
    if (!QDir().mkpath(dir))
        std::abort();
    return dir;
}

} // namespace xr::fuzz
