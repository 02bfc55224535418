#pragma once
// Running the outside programs that tests check against (unzip, zipinfo, python3 with
// dbfread, xrdbf, the stand-ins): exit code and output, never a hang.
#include <QString>
#include <QStringList>

struct ToolResult {
    int exitCode = -1; // -1: did not start, crashed or did not finish in time
    QString out;       // standard output, UTF-8
    QString err;       // standard error, UTF-8
};

// Runs program with args in `folder` (empty: the current one), with extra "KEY=VALUE"
// environment entries; waits at most `ms`.
ToolResult RunTool(const QString &program, const QStringList &args, const QString &folder = QString(),
                   const QStringList &env = {}, int ms = 30000);
// Debian's python3 (the one with dbfread) on a script.
ToolResult RunPython(const QString &script, const QStringList &args = {});
// The build's xrdbf under the given regional decimal separator.
ToolResult Xrdbf(const QStringList &args, const QString &folder = QString(), const char *separator = ",");
