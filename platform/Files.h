#pragma once
// Files addressed by the system's Windows-style paths.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace xr::platform {

bool fileExists(const QString &winPath);
bool directoryExists(const QString &winPath);
// Copies src over dst (overwrite allowed); false on failure.
bool copyFile(const QString &srcWinPath, const QString &dstWinPath);
bool deleteFile(const QString &winPath);
// Creates or truncates a file with the given content; false on failure.
bool writeFile(const QString &winPath, const QByteArray &content);
// Whole file, at most maxBytes; false when it cannot be read.
bool readFile(const QString &winPath, QByteArray &content, qint64 maxBytes = 64 << 20);

// What tells, without reading it, that a file may have changed: which file it is, its
// size and its times. File times are coarse (a clock tick): two changes within one tick
// can leave the same stamp, so a reader trusts a stamp only for a file that had not
// changed for a while when it was read (see storage/TableStamp.h).
struct FileStamp {
    bool exists = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0, changedNs = 0; // since the epoch
    bool operator==(const FileStamp &) const = default;
};
FileStamp fileStamp(const QString &winPath);

// A file opened for reading and writing, shared with other processes or exclusive.
// Exclusive use is an advisory lock (flock): an exclusive holder keeps every other
// open out, and an exclusive open fails while anybody holds the file.
class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(const SharedFile &) = delete;
    SharedFile &operator=(const SharedFile &) = delete;

    // Opens an existing file; false when it is missing, refused or locked.
    bool open(const QString &hostPath, bool exclusive);
    // Creates (truncating) a file; false with errno text in error().
    bool create(const QString &hostPath, bool exclusive);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Positioned reads and writes; true only when every byte was moved.
    bool readAt(int64_t offset, void *buf, int64_t len) const;
    bool writeAt(int64_t offset, const void *buf, int64_t len);
    int64_t size() const;
    QString error() const { return error_; }

    // Advisory lock on the bytes [offset, offset + len), shared or exclusive, waiting
    // until it is granted. It belongs to this open (two opens of one file in one process
    // exclude each other as two processes do) and is independent of the open's sharing
    // lock; it ends with unlockRange or close. False when the system refuses it.
    bool lockRange(int64_t offset, int64_t len, bool exclusive);
    void unlockRange(int64_t offset, int64_t len);

private:
    int fd_ = -1;
    QString error_;
};

} // namespace xr::platform
