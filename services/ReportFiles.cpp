/*
 * Picks the folder save dialogs open in and formats report dates and the Russian save messages.
 * SaveReportFile makes the target folder when needed, then hands the bytes to WriteFileAtomically.
 * Its SaveOutcome message is always one of the two messages built here, naming the absolute path.
 */
#include "ReportFiles.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>


namespace xr::services {

QString DocumentsFolder()
{
    const QString env = qEnvironmentVariable("XR_DOCUMENTS_DIR");
    // cleanPath normalises separators and removes "." and ".." parts of the variable's value.
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a known documents location, the home folder is used.
    return docs.isEmpty() ? QDir::homePath() : docs;
}

QString ReportDate(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QString ReportSavedMessage(const QString &hostPath) { return QStringLiteral("Отчет сохранен: ") + hostPath; }

QString ReportNotSavedMessage(const QString &hostPath, const QString &reason)
{
    return QStringLiteral("Не могу сохранить отчет в файл %1: %2").arg(hostPath, reason);
}

SaveOutcome SaveReportFile(const QString &hostPath, const QByteArray &bytes)
{
    const QString path = QFileInfo(hostPath).absoluteFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        // When mkpath failed, something existing under the folder's name means it is a file;
        // otherwise the folder could not be made.
        const QString reason = QFileInfo::exists(folder) ? QStringLiteral("это не папка")
                                                          : QStringLiteral("не удалось создать папку ") + folder;
        return {false, ReportNotSavedMessage(path, reason)};
    }
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        return {false, ReportNotSavedMessage(path, error)};
    return {true, ReportSavedMessage(path)};
}

} // namespace xr::services
