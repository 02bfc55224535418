/*
 * Builds a throwaway store folder for a test and drives the console inside it. The constructor
 * lays out store/ inside a temporary folder and can copy the built console with its delivered
 * files. Every file helper resolves through path(). start() launches the console there with
 * environment variables that send its message log, startup folder, drive C and UI dump into the
 * store. Tests read those outputs back through messages(), shown() and table(), poll with
 * waitFor(), and end the console with terminate().
 */
#include "StoreFixture.h"

#include "DbfFixture.h"


#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

StoreFolder::StoreFolder(bool withBase, bool withConsole)
{
    // Created first: every other helper resolves into this subfolder, and QFile::copy does not
    // create a missing target folder.
    QDir(dir_.path()).mkdir(QStringLiteral("store"));
    if (withConsole) {
        QFile::copy(QStringLiteral(XR_BIN_DIR "/xr_interface.exe"), path(QStringLiteral("xr_interface.exe")));
        for (const char *delivered : {"xr_interface.desktop", "about.txt", "help.txt"})
            QFile::copy(QStringLiteral(XR_BIN_DIR "/") + QLatin1String(delivered), path(QLatin1String(delivered)));
    }
    if (withBase)
        mkdir(QStringLiteral("base"));
}

void StoreFolder::mkdir(const QString &relative) const { QDir(path()).mkpath(relative); }

QList<QStringList> StoreFolder::table(const QString &relative) const { return dbftest::ReadTable(path(relative)); }

StoreFolder::~StoreFolder() = default;

QString StoreFolder::path(const QString &relative) const
{
    const QString store = dir_.filePath(QStringLiteral("store"));
    // Example: path() gives "<tmp>/store" and path("base/x.dbf") gives "<tmp>/store/base/x.dbf";
    // the relative text is appended as it is, so ".." is resolved by the file system.
    return relative.isEmpty() ? store : store + QLatin1Char('/') + relative;
}

void StoreFolder::write(const QString &relative, const QByteArray &content) const
{
    // QFileInfo("base/x.dbf").path() is "base", so parent folders exist before the open; for a
    // bare name it is "." and nothing new is made.
    QDir(path()).mkpath(QFileInfo(relative).path());
    QFile f(path(relative));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QByteArray StoreFolder::read(const QString &relative) const
{
    QFile f(path(relative));
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool StoreFolder::exists(const QString &relative) const { return QFile::exists(path(relative)); }

QStringList StoreFolder::messages() const
{
    const QString text = QString::fromUtf8(read(QStringLiteral("messages.log")));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Example: "a\nb\n" splits into "a", "b" and "", and dropping the trailing empty piece leaves
    // two messages; a missing log gives no messages rather than one empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::unique_ptr<QProcess> StoreFolder::start(const QStringList &extraEnv, const QStringList &launcher) const
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XR_MESSAGE_LOG"), path(QStringLiteral("messages.log")));
    env.insert(QStringLiteral("XR_STARTUP_DIR"), startup_.path());
    env.insert(QStringLiteral("XR_DRIVE_C"), path(QStringLiteral("c")));
    env.insert(QStringLiteral("XR_UI_DUMP"), path(QStringLiteral("ui.txt")));
    for (const QString &kv : extraEnv)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(path());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString console = path(QStringLiteral("xr_interface.exe"));
    // With launcher {"cmd", "a"} the call becomes cmd a <console>, so the console path is always
    // the last argument.
    if (launcher.isEmpty())
        p->start(console, {});
    else
        p->start(launcher.first(), launcher.mid(1) + QStringList{console});
    p->waitForStarted(5000);
    return p;
}

bool StoreFolder::waitEnd(QProcess &p, int ms)
{
    // A process that already ended, or never started, counts as ended without waiting.
    if (p.state() == QProcess::NotRunning)
        return true;
    return p.waitForFinished(ms);
}

bool StoreFolder::terminate(QProcess &p, int ms) const
{
    // The request file is removed whether or not the process ended; one that ignores it is killed
    // and the call still returns false.
    write(QStringLiteral("terminate.txt"), QByteArray());
    const bool ended = waitEnd(p, ms);
    QFile::remove(path(QStringLiteral("terminate.txt")));
    if (!ended) {
        p.kill();
        p.waitForFinished(2000);
    }
    return ended;
}

void StoreFolder::standIn(const QString &name, const QString &body) const
{
    // Both placeholders are filled by one arg() call, so text in name is not substituted again;
    // ran_<name> is relative to the script's current folder, which start() sets to the store.
    write(name, QStringLiteral("#!/bin/sh\necho started >> ran_%1\n%2\n").arg(name, body).toUtf8());
    QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

int StoreFolder::starts(const QString &name) const
{
    // Each start appends one line, so the newline count is the start count; a script never run has
    // no file and counts 0.
    return int(read(QStringLiteral("ran_") + name).count('\n'));
}

QStringList StoreFolder::shown(const QString &element) const
{
    QStringList values;
    // The '=' in the prefix keeps element "name" from matching a line "names=...".
    const QString prefix = element + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(read(QStringLiteral("ui.txt"))).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            values << line.mid(prefix.size());
    return values;
}

bool StoreFolder::waitFor(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(ms);
    // cond is checked before the deadline, so a condition that already holds returns true even
    // with ms 0; the thread sleeps without running events.
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void WriteFlagTable(const QString &path, int flagField, const QStringList &flags)
{
    dbftest::Rows rows;
    for (const QString &v : flags) {
        // For flagField 4 and flags {"0","1"} the rows are {"messg00001.zip","","","0"} and
        // {"messg00001.zip","","","1"}.
        QStringList row(flagField);
        row[0] = QStringLiteral("messg00001.zip");
        row[flagField - 1] = v;
        rows << row;
    }
    dbftest::WriteTextTable(path, flagField, rows);
}
