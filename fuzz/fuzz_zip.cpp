// Package extraction (TZipArchiver) on any file: nothing may be written but bare,
// safe names inside the extraction folder, and never more than the bounds allow.
#include "FuzzSupport.h"
#include "TZipArchiver.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {
constexpr qint64 kMaxEntry = 1 << 20;
constexpr qint64 kMaxTotal = 2 << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static xr::fuzz::InputFile file;
    static const QString root = xr::fuzz::ScratchDir(QStringLiteral("zip"));
    static const QString out = root + QStringLiteral("/temp");
    QDir(out).removeRecursively();
    QDir().mkpath(out);

    TZipArchiver z;
    z.SetFileName(file.Write(data, size));
    z.SetMaxEntrySize(kMaxEntry);
    z.SetMaxTotalSize(kMaxTotal);
    try {
        z.OpenArchive(TZipArchiver::TOpenMode::Read);
        z.SetBaseDir(out);
        z.Entries();
        const auto res = z.ExtractFiles(QStringLiteral("*.*"));
        z.CloseArchive();
        for (const QString &name : res.Extracted)
            if (!TZipArchiver::IsSafeEntryName(name))
                std::abort();
    } catch (const EZipError &) {
    }

    // Only regular files with safe names directly in the folder, within the bounds;
    // nothing beside the folder.
    if (QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("temp")})
        std::abort();
    qint64 total = 0;
    QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        if (!fi.isFile() || fi.isSymLink() || !TZipArchiver::IsSafeEntryName(fi.fileName()) || fi.size() > kMaxEntry)
            std::abort();
        total += fi.size();
    }
    if (total > kMaxTotal)
        std::abort();
    return 0;
}
