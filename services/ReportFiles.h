#pragma once
// Where reports that leave the console are saved, and how a save ends: the user's
// documents folder, the file written whole or not at all, and the message that says
// which.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace xr::services {

// The folder the save dialogs start in: XR_DOCUMENTS_DIR when set (tests, the demo),
// otherwise the desktop's documents folder. Not created here.
QString DocumentsFolder();

// "dd.MM.yyyy", the form of the dates in report file names and report headings.
QString ReportDate(const QDate &d);

// The messages of a save.
QString ReportSavedMessage(const QString &hostPath);
QString ReportNotSavedMessage(const QString &hostPath, const QString &reason);

struct SaveOutcome {
    bool saved = false;
    QString message; // one of the two messages above
};
// Writes the bytes under hostPath whole (a temporary beside it, renamed when complete);
// a missing folder is created first. On failure nothing is left under that name and the
// file that stood there stays as it was.
SaveOutcome SaveReportFile(const QString &hostPath, const QByteArray &bytes);

} // namespace xr::services
