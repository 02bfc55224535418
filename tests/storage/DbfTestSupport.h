/*
 * Bundles the helpers the table tests share. It gives googletest printers for Qt text, whole-file
 * reads and writes, a guard that restores an environment variable, and a DBF builder with
 * little-endian header accessors. rawTable makes bytes that writeAll puts on disk; a test can then
 * patch header fields with put16 or put32 and check them with get16 or get32. runPython and xrdbf
 * run a child process with a time limit and never throw: a timeout or a crash leaves exitCode at
 * -1.
 */
#pragma once
// Helpers shared by the table component tests: raw files, error texts, environment.
#include "DBF.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// googletest looks up PrintTo overloads to show values in failure messages. The QByteArray one
// adds a hex dump, so unprintable bytes show.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << "\" [" << b.toHex(' ').toStdString() << ']';
}

namespace dbftest {

inline const QChar CR(13);

// Text of the ED a call raises, or "<no error>".
template <class F>
QString errorOf(F &&f)
{
    // Only an ED is caught, and its message is returned. Any other exception passes through, and a
    // call that throws nothing gives "<no error>".
    try {
        f();
    } catch (const ED &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Sets an environment variable for the lifetime of the guard (nullopt: unset).
class EnvGuard {
public:
    // The old value is read before the new one is set. The name pointer is kept, not copied, so it
    // must outlive the guard.
    EnvGuard(const char *name, std::optional<std::string> value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        set(value);
    }
    // The guard restores the earlier value, or unsets the variable if there was none before.
    ~EnvGuard() { set(old_); }
    void set(const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> old_;
};

// A DBF file put together byte by byte, for files the component would not write.
struct RawField {
    const char *name;
    char type;
    int width;
    int decimals = 0;
};

inline QByteArray rawTable(const std::vector<RawField> &fields, const std::vector<QByteArray> &records,
                           uint8_t language = 0)
{
    const int n = int(fields.size());
    // One byte more than the field widths, for the per-record flag byte: widths 4, 6 and 10 give
    // 21.
    int recordLength = 1;
    for (const RawField &f : fields)
        recordLength += f.width;
    // A 32-byte file header, 32 bytes per field descriptor and one terminator byte: 3 fields give
    // 129.
    const int headerLength = 32 * (n + 1) + 1;
    QByteArray out(headerLength, '\0');
    out[0] = 3;
    out[1] = char(106);
    out[2] = 12;
    out[3] = 5;
    const uint32_t count = uint32_t(records.size());
    // memcpy writes the record count in host byte order.
    std::memcpy(out.data() + 4, &count, 4);
    out[8] = char(headerLength & 0xFF);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xFF);
    out[11] = char(recordLength >> 8);
    out[29] = char(language);
    for (int i = 0; i < n; ++i) {
        char *d = out.data() + 32 * (i + 1);
        // At most 10 name bytes are copied; the rest of the descriptor stays zero. The width and
        // decimals each take one byte.
        std::memcpy(d, fields[size_t(i)].name, std::min<size_t>(10, std::strlen(fields[size_t(i)].name)));
        d[11] = fields[size_t(i)].type;
        d[16] = char(fields[size_t(i)].width);
        d[17] = char(fields[size_t(i)].decimals);
    }
    // 0x0D closes the field descriptors.
    out[headerLength - 1] = 0x0D;
    for (const QByteArray &r : records) {
        // Each record is padded with blanks, or cut, to exactly the record length, so a caller
        // gives the flag byte first.
        QByteArray rec = r.leftJustified(recordLength, ' ', true);
        out += rec;
    }
    // 0x1A is the end-of-file mark after the last record.
    out += char(0x1A);
    return out;
}

inline void put16(QByteArray &b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(QByteArray &b, int at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}
inline uint32_t get32(const QByteArray &b, int at)
{
    uint32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}
// The low byte comes first, matching put16.
inline int get16(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}

// Runs Debian's python3 (the one with the dbfread module) on a script; stdout as UTF-8.
struct PyResult {
    int exitCode = -1;
    QString out;
    QString err;
};
inline PyResult runPython(const QString &script, const QStringList &args = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child writes its stdout in UTF-8, which fromUtf8 below expects.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    PyResult r;
    // After 60 s the process is killed and reaped; exitCode stays -1 and err names the timeout.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("python3 did not finish");
        return r;
    }
    // A crash counts as -1, so only a normal exit gives a real code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs the xrdbf tool of the build with the given regional decimal separator.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};
inline ToolRun xrdbf(const QStringList &args, const QString &workDir = QString(), const char *separator = ",")
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child reads its decimal separator from this variable, so a test can pick one.
    env.insert(QStringLiteral("XR_DECIMAL_SEPARATOR"), QString::fromLatin1(separator));
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(XR_BIN_DIR "/xrdbf"), args);
    ToolRun r;
    // After 30 s the tool is killed and reaped, and the result keeps exitCode -1 with empty
    // output.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace dbftest
