#pragma once
// Files in the exchange folders of the cash registers.
#include <QString>

class QFile;

namespace xr::registers {
// Why `f` could not be created or written: "нет такой папки" when its folder is missing
// (the register's folder was never made), otherwise the system's reason.
QString FileProblem(const QFile &f);
// The same for a file at hostPath that failed for `reason`.
QString FileProblem(const QString &hostPath, const QString &reason);
} // namespace xr::registers
