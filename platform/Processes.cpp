#include "Processes.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// Up to size bytes of a small /proc file into buf; the number of bytes read, 0 when it
// cannot be read.
qsizetype readProcFile(const char *path, char *buf, qsizetype size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    qsizetype used = 0;
    while (used < size) {
        const ssize_t n = ::read(fd, buf + used, size_t(size - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += n;
    }
    ::close(fd);
    return used;
}

// What /proc/<pid>/stat tells before the name is looked for: whether the process still
// runs (a zombie has ended and only waits for its parent), and, for a kernel thread,
// which has no program file and no command line, its name.
struct ProcStat {
    bool running = false;
    bool kernelThread = false;
    QString comm;
};

ProcStat readStat(const char *pidDir)
{
    char path[320];
    std::snprintf(path, sizeof path, "%s/stat", pidDir);
    char line[512];
    const qsizetype n = readProcFile(path, line, sizeof line - 1);
    ProcStat st;
    if (n == 0)
        return st; // gone meanwhile
    line[n] = '\0';
    const QByteArrayView stat(line, n);
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= n || line[close + 2] == 'Z' || line[close + 2] == 'X')
        return st;
    st.running = true;
    // Fields after the name: state, ppid, pgrp, session, tty_nr, tpgid, flags.
    const char *p = line + close + 2;
    for (int field = 3; field < 9 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
    constexpr unsigned long kKernelThread = 0x00200000; // PF_KTHREAD
    if (p && (std::strtoul(p, nullptr, 10) & kKernelThread)) {
        st.kernelThread = true;
        st.comm = QString::fromLocal8Bit(line + open + 1, close - open - 1).trimmed();
    }
    return st;
}

// The executable name of one process: the exe link's file name; for a script run by an
// interpreter, the script's file name (the first argument that is not an option). The
// command line is read only when it is needed: the supervisor asks every second.
QString processName(const char *pidDir)
{
    char path[320];
    std::snprintf(path, sizeof path, "%s/exe", pidDir);
    char target[4096];
    const ssize_t len = ::readlink(path, target, sizeof target);
    QByteArray exe = len > 0 ? QByteArray(target, len) : QByteArray();
    if (exe.endsWith(" (deleted)"))
        exe.chop(10);
    QString name = exe.isEmpty() ? QString() : baseName(exe);
    if (!name.isEmpty() && !isInterpreter(name))
        return name;

    std::snprintf(path, sizeof path, "%s/cmdline", pidDir);
    char cmdline[8192];
    QByteArray all(cmdline, readProcFile(path, cmdline, sizeof cmdline));
    QList<QByteArray> argv;
    if (all.endsWith('\0'))
        all.chop(1);
    if (!all.isEmpty())
        argv = all.split('\0');
    if (name.isEmpty() && !argv.isEmpty())
        name = baseName(argv.first());
    if (name.isEmpty()) {
        std::snprintf(path, sizeof path, "%s/comm", pidDir);
        char comm[64];
        name = QString::fromLocal8Bit(comm, readProcFile(path, comm, sizeof comm)).trimmed();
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
        const ProcStat st = readStat(pidDir);
        if (!st.running)
            continue;
        const QString n = st.kernelThread ? st.comm : processName(pidDir);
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
