#include "mail_package.h"

#include "ExchangeContract.h"
#include "Files.h"
#include "Mailbox.h"
#include "Paths.h"
#include "TZipArchiver.h"

#include <QDir>

namespace xr::mailbox {

namespace ex = xr::exchange;

namespace {
const QString *const kWorkingEntries[] = {&ex::SubjectEntry, &ex::BodyEntry, &ex::AttachmentEntry};
} // namespace

void DeleteWorkingFiles()
{
    for (const QString *entry : kWorkingEntries)
        xr::platform::deleteFile(ex::InTemp(*entry));
}

TUnpackedMessage UnpackMessage(const QString &packageName)
{
    TUnpackedMessage unpacked;
    DeleteWorkingFiles();
    if (!TZipArchiver::IsSafeEntryName(packageName))
        return unpacked; // field 1 names a file of the download folder, nothing else
    QDir().mkpath(xr::platform::hostPath(ex::TempFolder));
    try {
        TZipArchiver zp1; // discards the archive on every path
        zp1.SetFileName(ex::MailDownloadFolder + packageName);
        zp1.OpenArchive(TZipArchiver::TOpenMode::Read);
        const QStringList names = zp1.EntryNames();
        if (names.size() > MaxPackageEntries)
            return unpacked;
        zp1.SetBaseDir(ex::TempFolder);
        for (const QString *entry : kWorkingEntries) {
            if (!names.contains(*entry))
                continue;
            // The body is read whole to be shown: no more of it than a message can hold.
            const bool body = *entry == ex::BodyEntry;
            zp1.SetMaxEntrySize(body ? MaxBodyEntryBytes : TZipArchiver::DefaultMaxEntrySize);
            if (body)
                for (const auto &e : zp1.Entries())
                    if (e.Name == *entry && e.Size > MaxBodyEntryBytes)
                        unpacked.BodyTooLarge = true;
            // The mask matches without letter case; a namesake in other letters
            // ("TEXT.RTF") is not one of ours and does not stay.
            for (const QString &written : zp1.ExtractFiles(*entry).Extracted)
                if (written != *entry)
                    xr::platform::deleteFile(ex::TempFolder + written);
        }
        zp1.CloseArchive();
    } catch (const EZipError &) {
        // A missing or damaged package shows no text; the list goes on working.
    }
    return unpacked;
}

} // namespace xr::mailbox
