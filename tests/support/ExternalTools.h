#pragma once
// Running the outside programs that tests check against (unzip, zipinfo, python3 with
// dbfread, the stand-ins): exit code and output, never a hang.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct ToolResult {
    int code = -1; // -1: did not start, crashed or did not finish in time
    QByteArray out;
    QByteArray err;
    QString text() const { return QString::fromUtf8(out); }
};

// Runs program with args (optionally in `folder`), waits at most `ms`.
ToolResult RunTool(const QString &program, const QStringList &args, int ms = 30000,
                   const QString &folder = QString());
// Debian's python3 (the one with dbfread) on a script; output as UTF-8.
ToolResult RunPython(const QString &script, const QStringList &args = {});
