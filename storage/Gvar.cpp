/*
 * Holds the process-wide state declared in Gvar.h and a set of small text helpers. Each accessor
 * returns a reference to a function-local static built on its first call, so every caller shares
 * one object. GetFileVersion searches a file's bytes for a UTF-16LE marker and reads the key=value
 * strings after it through versionEntries. The digit helpers share allDigits, and DigitsValue also
 * serves TIniFile::ParseInteger.
 */
#include "Gvar.h"

#include "Processes.h"
#include "Regional.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

TSettings &Settings()
{
    static TSettings s;
    return s;
}

QVector<Ttbl> &CatalogueSnapshot()
{
    static QVector<Ttbl> rows;
    return rows;
}

bool &AdminMode()
{
    static bool on = false;
    return on;
}

int &CurrentMessageRow()
{
    static int row = 1;
    return row;
}

TReportRequest &ReportRequest()
{
    static TReportRequest state;
    return state;
}

namespace {

// Writes each UTF-16 unit as two bytes, low byte first, so "AB" becomes 41 00 42 00, which is the
// layout versionEntries reads back.
QByteArray utf16le(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Reads the key=value strings of the version block that starts at `at`.
QHash<QString, QString> versionEntries(const QByteArray &data, qsizetype at)
{
    QHash<QString, QString> entries;
    QString current;
    // Steps one UTF-16LE unit (two bytes) at a time. The 64-entry and 1024-character caps bound
    // the work when the marker turns up in bytes that are not a version block.
    for (qsizetype i = at; i + 1 < data.size() && entries.size() < 64; i += 2) {
        const char16_t u = char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8));
        if (u != 0) {
            if (current.size() > 1024)
                break; // not a version block after all
            current.append(QChar(u));
            continue;
        }
        if (current.isEmpty())
            break; // the empty string ends the block
        // A string with no '=', or one starting with '=', is skipped, and reading goes on with the
        // next string.
        const qsizetype eq = current.indexOf(QLatin1Char('='));
        if (eq > 0)
            entries.insert(current.left(eq), current.mid(eq + 1));
        current.clear();
    }
    return entries;
}

} // namespace

QString GetFileVersion(const QString &hostPath)
{
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 256 MiB, so a marker lying beyond that is never found.
    const QByteArray data = f.read(256LL << 20);
    // The marker is built here rather than stored, so this code never matches itself.
    const QByteArray marker = utf16le(QStringLiteral("XRVERSION") + QStringLiteral("INFO")) + QByteArray(2, '\0');
    qsizetype at = 0;
    // Tries each occurrence of the marker in turn. A block without a Translation entry is passed
    // over, and the search resumes just past that marker.
    while ((at = data.indexOf(marker, at)) >= 0) {
        const auto entries = versionEntries(data, at + marker.size());
        const QString translation = entries.value(QStringLiteral("\\VarFileInfo\\Translation"));
        if (!translation.isEmpty())
            return entries.value(QStringLiteral("\\StringFileInfo\\") + translation.toUpper() + QStringLiteral("\\FileVersion"));
        at += marker.size();
    }
    return QString();
}

QStringList GetProcessList() { return xr::platform::runningProcessNames(); }

QString DateTimeStamp() { return xr::platform::dateTimeToStr(QDateTime::currentDateTime()); }

// Shifts A–Z and А–Я up by 32 to lower case, keeps a–z and а–я, turns Ё and ё into ё, keeps the
// listed punctuation and drops everything else. For example, "Ёж_1" becomes "ёж1".
QString LowerCaseRus(const QString &s)
{
    static const QString kept = QStringLiteral(" 0123456789,.\"[]{}():/\\=+-*%$#№@!^&><`~");
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            out.append(QChar(u + 32));
        else if (u >= u'a' && u <= u'z')
            out.append(c);
        else if (u >= u'А' && u <= u'Я')
            out.append(QChar(u + 32));
        else if (u >= u'а' && u <= u'я')
            out.append(c);
        else if (u == u'Ё' || u == u'ё')
            out.append(QChar(u'ё'));
        else if (kept.contains(c))
            out.append(c);
    }
    return out;
}

namespace {
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

bool IsDigits(const QString &s) { return allDigits(s); }

std::optional<qint64> DigitsValue(QStringView s)
{
    // The 18-digit cap keeps the value below 10^18, so the accumulation cannot overflow qint64.
    // "007" gives 7, while "" and "12a" give nullopt.
    if (s.size() > 18 || !allDigits(s))
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// Accepts any non-empty mix of digits and commas, with no check on how many commas there are or
// where they sit. "1,5" passes; "1.5" and "-1" do not.
bool IsNumber(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char(','))
            return false;
    return true;
}

bool IsNotEmpty(const QString &s) { return !s.isEmpty(); }
