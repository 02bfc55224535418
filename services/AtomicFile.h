#pragma once
// A file written whole or not at all: the bytes go to a temporary "<name>.XXXXXX" in the
// same folder, held under an exclusive lock while it is written, and replace the file by
// one rename when complete. A temporary of that pattern whose writer was killed (its lock
// gone with the process) is removed by the next write of the same file; nothing else in
// the folder is touched. A writer whose file names may be too long for a suffix (files
// unpacked from an archive) names its temporaries after a base of its own instead.
#include <QByteArray>
#include <QString>

namespace xr::services {

class AtomicFile {
public:
    // hostPath: the file to write (a host path, already mapped from the Windows form).
    // temporaryBase: the name temporaries are made from ("<temporaryBase>.XXXXXX" in the
    // file's folder, and those of it that are stale are removed); the file's name when
    // empty.
    explicit AtomicFile(QString hostPath, QString temporaryBase = QString());
    ~AtomicFile(); // an uncommitted temporary is removed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Removes stale temporaries of this file, then creates a fresh one. False with the
    // system's reason in error().
    bool open();
    bool write(const char *data, qint64 len);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes the temporary to disk and renames it onto the file (replacing it, never
    // following a link that stands there). False with the reason; the file is unchanged.
    bool commit();
    // Drops the temporary; the file is unchanged.
    void discard();
    // Whether commit flushes the bytes to disk before the rename (the default). Working
    // files that need not outlive a power cut may skip it; they are still never seen
    // half-written.
    void setSyncOnCommit(bool sync) { sync_ = sync; }

    bool isOpen() const { return fd_ >= 0; }
    const QString &fileName() const { return path_; }
    QString temporaryName() const;
    QString error() const { return error_; }
    int systemError() const { return errno_; } // the errno of the last failure, 0 when none

    // Removes the temporaries "<hostPath>.XXXXXX" that no live writer holds; returns how
    // many were removed.
    static int removeStaleTemporaries(const QString &hostPath);
    // True when name is a temporary name of the file called base: base + "." + six
    // letters or digits.
    static bool isTemporaryName(const QString &name, const QString &base);

private:
    void failWith(int code);

    QString path_;
    QString temporaryBase_;
    QByteArray temp_;
    int fd_ = -1;
    bool sync_ = true;
    QString error_;
    int errno_ = 0;
};

// The whole content in one call; false with the reason in *error when given.
bool WriteFileAtomically(const QString &hostPath, const QByteArray &bytes, QString *error = nullptr);

} // namespace xr::services
