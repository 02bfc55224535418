#pragma once
// TZipArchiver: the mail packages' ZIP archiver (libzip, deflate).
//
// One instance works on one archive at a time:
//   write: SetFileName, OpenArchive(TOpenMode::Create), SetBaseDir, AddFile / AddData ...,
//          CloseArchive -- the archive is built in memory and appears on disk, complete,
//          at CloseArchive, replacing a file of that name: it is written through the one
//          atomic writer, under a locked temporary "<name>.XXXXXX" beside it (created at
//          OpenArchive, so a folder that cannot take it fails there) that is renamed into
//          place. Temporaries of that name left by a write that was killed are removed
//          by the next one. An archive closed without any entry leaves no file at all
//          (an existing file of that name is removed).
//   read:  SetFileName, OpenArchive(TOpenMode::Read), Entries() / ExtractFiles(), CloseArchive.
//
// Paths (FileName, BaseDir) are the system's Windows-style paths ("mail\download\x.zip",
// "temp\") or host paths; they are turned into host paths when used.
//
// Entries always sit at the archive's root under bare file names. Extraction is safe
// against crafted archives: an entry whose name has a folder part ("/" or "\"), is "." or
// "..", names a drive ("c:x"), is empty or is longer than the folder's file system takes
// is skipped, and so is one that a Unix zip marks as a link, a folder or a device; an
// entry larger than MaxEntrySize, or one that would take the extracted total over
// MaxTotalSize, is skipped;
// every entry is written under a locked temporary name ".zip.XXXXXX" in BaseDir and
// renamed onto its own name only when it has been read completely with a good checksum,
// so no half-written file is ever left behind; such temporaries of an extraction that
// was killed are removed by the next extraction into that folder.
//
// Errors: archive-level failures (cannot open, not a ZIP archive, damaged central
// directory, cannot write the archive or an extracted file, wrong state) are raised
// as EZipError with a Russian text that starts with the operation's name. Problems of
// single entries during extraction (unsafe name, too large, encrypted, damaged data)
// do not raise: the entry is skipped and listed in the result with its reason.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <exception>
#include <memory>

struct zip;
struct zip_source;
namespace xr::services {
class AtomicFile;
}

class EZipError : public std::exception {
public:
    explicit EZipError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &Message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

class TZipArchiver {
public:
    enum class TOpenMode { Create, Read };

    struct TEntryInfo {
        QString Name;
        qint64 Size = 0;           // uncompressed, as the archive states it
        qint64 CompressedSize = 0;
        bool Encrypted = false;
    };

    struct TSkippedEntry {
        QString Name;
        QString Reason; // Russian text, e.g. "недопустимое имя"
    };

    struct TExtractResult {
        QStringList Extracted;          // names written into BaseDir, in archive order
        QVector<TSkippedEntry> Skipped; // entries matching the mask that were not written
    };

    static constexpr qint64 DefaultMaxEntrySize = qint64(64) << 20;
    static constexpr qint64 DefaultMaxTotalSize = qint64(64) << 20;

    TZipArchiver();
    ~TZipArchiver(); // an archive still open is discarded (a new one is not written)
    TZipArchiver(const TZipArchiver &) = delete;
    TZipArchiver &operator=(const TZipArchiver &) = delete;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString &path); // refused while an archive is open
    QString BaseDir() const { return baseDir_; }
    void SetBaseDir(const QString &dir);
    int CompressionLevel() const { return level_; }
    void SetCompressionLevel(int level); // 1..9; 9 (maximum) by default
    qint64 MaxEntrySize() const { return maxEntry_; }
    void SetMaxEntrySize(qint64 bytes);
    qint64 MaxTotalSize() const { return maxTotal_; }
    void SetMaxTotalSize(qint64 bytes);

    bool IsOpen() const { return za_ != nullptr; }
    TOpenMode Mode() const { return mode_; }

    // Create: a new, empty archive that will replace any file of that name at
    // CloseArchive. Read: opens an existing archive and checks its structure.
    void OpenArchive(TOpenMode mode);

    // Adds the file BaseDir + name, stored under its bare file name. The file is read
    // at once (at most MaxEntrySize bytes), so a missing or unreadable file raises here.
    void AddFile(const QString &name);
    // Adds an entry with the given content under a bare name.
    void AddData(const QString &entryName, const QByteArray &data);

    // Entries in archive order (read mode; also lists what was added in create mode).
    QVector<TEntryInfo> Entries() const;
    QStringList EntryNames() const;

    // Extracts the entries whose names match the mask (Windows-style: "*.*" and "*"
    // match every name, "*.rtf", "text.*", "?" one character; case-insensitive) into
    // BaseDir, replacing files of the same names. BaseDir must exist.
    TExtractResult ExtractFiles(const QString &mask = QStringLiteral("*.*"));

    // Create mode: writes the archive (raises when it cannot). Read mode: releases it.
    void CloseArchive();

    // True when name is a bare file name that may be written into a folder.
    static bool IsSafeEntryName(const QString &name);

private:
    [[noreturn]] void fail(const QString &op, const QString &what) const;
    void requireOpen(const QString &op) const;
    void addBuffer(const QString &op, const QString &entryName, const QByteArray &data);
    QString hostBaseDir() const;

    QString fileName_;
    QString baseDir_;
    int level_ = 9;
    qint64 maxEntry_ = DefaultMaxEntrySize;
    qint64 maxTotal_ = DefaultMaxTotalSize;
    TOpenMode mode_ = TOpenMode::Read;
    zip *za_ = nullptr;
    zip_source *built_ = nullptr;                     // create mode: the archive in memory
    std::unique_ptr<xr::services::AtomicFile> out_;   // create mode: its file, until renamed
    void dropCreated();
};
