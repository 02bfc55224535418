/*
 * Resolves the shell folders from environment variables, falling back to fixed paths, and finds
 * the running executable through /proc/self/exe. An empty variable counts as unset.
 */
#include "ShellFolders.h"

#include <QDir>
#include <QFileInfo>

namespace xr::platform {

namespace {
QString envOr(const char *name, const QString &fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}
} // namespace

QString commonStartupFolder()
{
    QString dir = envOr("XR_STARTUP_DIR", QString());
    if (dir.isEmpty()) {
        // Only the first entry of the colon-separated list is used: "/a:/b" gives "/a/autostart".
        // An empty first entry, as in ":/b", falls back to /etc/xdg.
        QString xdg = envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).section(QLatin1Char(':'), 0, 0);
        if (xdg.isEmpty())
            xdg = QStringLiteral("/etc/xdg");
        dir = xdg + QStringLiteral("/autostart");
    }
    QDir().mkpath(dir); // the shell creates the folder on request, so do we
    return dir;
}

QString commonDesktopFolder()
{
    return envOr("XR_DESKTOP_DIR", QStringLiteral("/var/lib/xr_interface/Desktop"));
}

QString systemFolder()
{
    return envOr("XR_SYSTEM_DIR", QStringLiteral("/var/lib/xr_interface/system"));
}

QString programPath()
{
    // canonicalFilePath follows the /proc symlink to the real file and yields an empty string if
    // it cannot be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString programFolder()
{
    QString dir = QFileInfo(programPath()).absolutePath();
    // absolutePath has no trailing slash except for the root "/", so this check avoids producing
    // "//".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace xr::platform
