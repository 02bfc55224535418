/*
 * Turns a failed file's system reason into "нет такой папки" when the file's folder is missing,
 * otherwise passes the reason on.
 */
#include "RegisterFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace xr::registers {
QString FileProblem(const QString &hostPath, const QString &reason)
{
    return QFileInfo(hostPath).dir().exists() ? reason : QStringLiteral("нет такой папки");
}

QString FileProblem(const QFile &f) { return FileProblem(f.fileName(), f.errorString()); }
} // namespace xr::registers
