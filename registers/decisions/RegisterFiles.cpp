#include "RegisterFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace xr::registers {
QString FileProblem(const QFile &f)
{
    return QFileInfo(f.fileName()).dir().exists() ? f.errorString() : QStringLiteral("нет такой папки");
}
} // namespace xr::registers
