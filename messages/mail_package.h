#pragma once
// Unpacking a received message package into temp\ for the mailbox and the attachment
// viewer, and removing the working files again.
#include <QString>

namespace xr::mailbox {

// A package with more entries than this is not a message package; nothing is unpacked.
inline constexpr int MaxPackageEntries = 1000;

struct TUnpackedMessage {
    bool BodyTooLarge = false; // text.rtf is larger than MaxBodyEntryBytes and was not unpacked
};

// Unpacks them.txt, text.rtf and include.xls of the package mail\download\<packageName>
// into temp\ (created when missing). Nothing else of the package is written: other
// entries could replace the flag files that live in temp\. A name that is not a bare
// file name, a missing or damaged package, and unsafe, oversized or damaged entries
// are passed over (TZipArchiver checks every entry's name and size; text.rtf is
// unpacked up to MaxBodyEntryBytes). Working files of an earlier message are removed
// first, so what is there afterwards is this package's.
TUnpackedMessage UnpackMessage(const QString &packageName);

// Removes temp\them.txt, temp\text.rtf and temp\include.xls.
void DeleteWorkingFiles();

} // namespace xr::mailbox
