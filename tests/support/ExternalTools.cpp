/*
 * Starts outside programs with QProcess and collects their exit code and UTF-8 output, killing any
 * that outlast the timeout. RunPython and Xrdbf are wrappers over RunTool, each with a fixed
 * program.
 */
#include "ExternalTools.h"

#include <QProcess>

ToolResult RunTool(const QString &program, const QStringList &args, const QString &folder, const QStringList &env,
                   int ms)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Python is told to write UTF-8, so fromUtf8 below decodes its output correctly.
    e.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    // Each entry splits at its first '=', so a value may itself contain '='.
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    ToolResult r;
    // On timeout the process is killed and waited for, and exitCode keeps -1 with only err set.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("%1 did not finish in time").arg(program);
        return r;
    }
    // A crash also gives -1 here, never the exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ToolResult RunPython(const QString &script, const QStringList &args)
{
    return RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, QString(),
                   {}, 60000);
}

ToolResult Xrdbf(const QStringList &args, const QString &folder, const char *separator)
{
    return RunTool(QStringLiteral(XR_BIN_DIR "/xrdbf"), args, folder,
                   {QStringLiteral("XR_DECIMAL_SEPARATOR=") + QString::fromLatin1(separator)});
}
