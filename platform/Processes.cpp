#include "Processes.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

// A zombie has ended and only waits for its parent: it does not run any more.
bool isZombie(const QString &pidDir)
{
    QFile stat(pidDir + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true; // gone meanwhile
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X';
}

// The executable name of one process: the exe link's file name; for a script run by
// an interpreter, the script's file name (the first argument that is not an option).
QString processName(const QString &pidDir)
{
    QFile cmd(pidDir + QStringLiteral("/cmdline"));
    QList<QByteArray> argv;
    if (cmd.open(QIODevice::ReadOnly)) {
        QByteArray all = cmd.read(64 * 1024);
        if (all.endsWith('\0'))
            all.chop(1);
        if (!all.isEmpty())
            argv = all.split('\0');
    }
    QString exe = QFile::symLinkTarget(pidDir + QStringLiteral("/exe"));
    if (exe.endsWith(QStringLiteral(" (deleted)")))
        exe.chop(10);
    QString name = exe.isEmpty() ? QString() : exe.mid(exe.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() && !argv.isEmpty())
        name = baseName(argv.first());
    if (name.isEmpty()) {
        QFile comm(pidDir + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromLocal8Bit(comm.readAll()).trimmed();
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

QStringList runningProcessNames()
{
    QStringList names;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool isPid = false;
        e.toInt(&isPid);
        if (!isPid)
            continue;
        if (isZombie(QStringLiteral("/proc/") + e))
            continue;
        const QString n = processName(QStringLiteral("/proc/") + e);
        if (!n.isEmpty())
            names.append(n.left(260));
    }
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
