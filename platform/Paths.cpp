#include "Paths.h"

#include <QDir>

namespace xr::platform {

QString driveCFolder()
{
    const QByteArray env = qgetenv("XR_DRIVE_C");
    return env.isEmpty() ? QStringLiteral("/") : QString::fromLocal8Bit(env);
}

QString hostPath(const QString &winPath)
{
    if (winPath.isEmpty())
        return winPath;
    // Backslashes never name files here: a host folder joined with a Windows-style
    // part ("/store/" + "\\temp\\") is a host path too.
    QString p = winPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(QLatin1Char('/')))
        return p;
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter()) {
        // Only drive c: exists here; any drive letter is taken as c:.
        QString rest = p.mid(2);
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        QString base = driveCFolder();
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        return base + rest;
    }
    return QDir::currentPath() + QLatin1Char('/') + p;
}

QString fileNameOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? path : path.mid(cut + 1);
}

} // namespace xr::platform
