#pragma once
// A file written whole or not at all: the bytes go to a temporary "<name>.XXXXXX" in the
// same folder, held under an exclusive lock while it is written, and replace the file by
// one rename when complete. A temporary of that pattern whose writer was killed (its lock
// gone with the process) is removed by the next write of the same file; nothing else in
// the folder is touched.
#include <QByteArray>
#include <QString>

namespace xr::services {

class AtomicFile {
public:
    // hostPath: the file to write (a host path, already mapped from the Windows form).
    explicit AtomicFile(QString hostPath);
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

    bool isOpen() const { return fd_ >= 0; }
    const QString &fileName() const { return path_; }
    QString temporaryName() const;
    QString error() const { return error_; }

    // Removes the temporaries "<hostPath>.XXXXXX" that no live writer holds; returns how
    // many were removed.
    static int removeStaleTemporaries(const QString &hostPath);
    // True when name is a temporary name of the file called base: base + "." + six
    // letters or digits.
    static bool isTemporaryName(const QString &name, const QString &base);

private:
    QString path_;
    QByteArray temp_;
    int fd_ = -1;
    QString error_;
};

// The whole content in one call; false with the reason in *error when given.
bool WriteFileAtomically(const QString &hostPath, const QByteArray &bytes, QString *error = nullptr);

} // namespace xr::services
