#pragma once
// The one DBF fixture writer of the tests, and helpers around tables: tables written
// through TDBF, raw files for what TDBF would never write, error texts, environment,
// and the independent reader (python3 dbfread).
#include "DBF.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <QList>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << "\" [" << b.toHex(' ').toStdString() << ']';
}

namespace dbftest {

// One field of a fixture table.
struct FieldDef {
    const char *name;
    TDbfFieldType type = fkCharacter;
    int width = 20;
    int decimals = 0;
};
using Rows = QList<QStringList>;

// Creates the table at `path` (host or Windows-style) through TDBF with these fields and
// appends the rows, values in field order (missing values blank). Throws ED on failure.
void WriteTable(const QString &path, const std::vector<FieldDef> &fields, const Rows &rows);
// The same with `fields` character fields F1..Fn of `width`.
void WriteTextTable(const QString &path, int fields, const Rows &rows, int width = 20);
// Every record of a table, every field as TDBF returns it; empty when unreadable.
Rows ReadTable(const QString &path);

inline const QChar CR(13);

// Text of the ED a call raises, or "<no error>".
template <class F>
QString errorOf(F &&f)
{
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
    EnvGuard(const char *name, std::optional<std::string> value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        set(value);
    }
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
    int recordLength = 1;
    for (const RawField &f : fields)
        recordLength += f.width;
    const int headerLength = 32 * (n + 1) + 1;
    QByteArray out(headerLength, '\0');
    out[0] = 3;
    out[1] = char(106);
    out[2] = 12;
    out[3] = 5;
    const uint32_t count = uint32_t(records.size());
    std::memcpy(out.data() + 4, &count, 4);
    out[8] = char(headerLength & 0xFF);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xFF);
    out[11] = char(recordLength >> 8);
    out[29] = char(language);
    for (int i = 0; i < n; ++i) {
        char *d = out.data() + 32 * (i + 1);
        std::memcpy(d, fields[size_t(i)].name, std::min<size_t>(10, std::strlen(fields[size_t(i)].name)));
        d[11] = fields[size_t(i)].type;
        d[16] = char(fields[size_t(i)].width);
        d[17] = char(fields[size_t(i)].decimals);
    }
    out[headerLength - 1] = 0x0D;
    for (const QByteArray &r : records) {
        QByteArray rec = r.leftJustified(recordLength, ' ', true);
        out += rec;
    }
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
inline int get16(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}

} // namespace dbftest
