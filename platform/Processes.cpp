#include "Processes.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace xr::platform {

namespace {

QString baseName(const QByteArray &path)
{
    const QString p = QString::fromLocal8Bit(path);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isInterpreter(const QString &name)
{
    static const QStringList known = {QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"),
                                      QStringLiteral("perl"), QStringLiteral("python"), QStringLiteral("python3")};
    if (known.contains(name))
        return true;
    return name.startsWith(QStringLiteral("python3.")) || name.startsWith(QStringLiteral("python2"));
}

// Up to cap bytes of a small /proc file; empty when it cannot be read.
QByteArray readProcFile(const char *path, qsizetype cap)
{
    QByteArray out;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    out.resize(cap);
    qsizetype used = 0;
    while (used < cap) {
        const ssize_t n = ::read(fd, out.data() + used, size_t(cap - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += n;
    }
    ::close(fd);
    out.resize(used);
    return out;
}

// A zombie has ended and only waits for its parent: it does not run any more.
bool isZombie(const char *pidDir)
{
    char path[320];
    std::snprintf(path, sizeof path, "%s/stat", pidDir);
    const QByteArray line = readProcFile(path, 512);
    if (line.isEmpty())
        return true; // gone meanwhile
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X';
}

// The executable name of one process: the exe link's file name; for a script run by
// an interpreter, the script's file name (the first argument that is not an option).
QString processName(const char *pidDir)
{
    char path[320];
    std::snprintf(path, sizeof path, "%s/cmdline", pidDir);
    QByteArray all = readProcFile(path, 64 * 1024);
    QList<QByteArray> argv;
    if (all.endsWith('\0'))
        all.chop(1);
    if (!all.isEmpty())
        argv = all.split('\0');
    std::snprintf(path, sizeof path, "%s/exe", pidDir);
    char target[4096];
    const ssize_t len = ::readlink(path, target, sizeof target);
    QByteArray exe = len > 0 ? QByteArray(target, len) : QByteArray();
    if (exe.endsWith(" (deleted)"))
        exe.chop(10);
    QString name = exe.isEmpty() ? QString() : baseName(exe);
    if (name.isEmpty() && !argv.isEmpty())
        name = baseName(argv.first());
    if (name.isEmpty()) {
        std::snprintf(path, sizeof path, "%s/comm", pidDir);
        name = QString::fromLocal8Bit(readProcFile(path, 64)).trimmed();
    }
    if (isInterpreter(name) || (!argv.isEmpty() && isInterpreter(baseName(argv.first())))) {
        for (qsizetype i = 1; i < argv.size(); ++i) {
            if (argv[i].startsWith('-'))
                continue;
            return baseName(argv[i]);
        }
    }
    return name;
}

} // namespace

// Read with plain system calls: the supervisor asks every second, and the process table
// of a desktop holds hundreds of entries.
QStringList runningProcessNames()
{
    QStringList names;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return names;
    char pidDir[288];
    while (const dirent *e = ::readdir(proc)) {
        const char *d = e->d_name;
        if (*d == '\0' || std::strspn(d, "0123456789") != std::strlen(d))
            continue;
        std::snprintf(pidDir, sizeof pidDir, "/proc/%s", d);
        if (isZombie(pidDir))
            continue;
        const QString n = processName(pidDir);
        if (!n.isEmpty())
            names.append(n.left(260));
    }
    ::closedir(proc);
    return names;
}

bool startProgram(const QString &commandLine, bool shown)
{
    Q_UNUSED(shown);
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = hostPath(words.takeFirst());
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    return QProcess::startDetached(program, words, QDir::currentPath());
}

} // namespace xr::platform
