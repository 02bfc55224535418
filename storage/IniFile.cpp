/*
 * Parses a settings file once into a lower-cased section → key → value map that the Read methods
 * look up. ReadString strips enclosing quotes at lookup, and ReadInteger passes that text through
 * ParseInteger, returning the default on any failure.
 */
#include "IniFile.h"
#include "Gvar.h"

#include "CodePage.h"
#include "DBF.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

TIniFile::TIniFile(const QString &hostPath)
{
    const QFileInfo fi(hostPath);
    // A missing file leaves sections_ empty, so every Read returns its default.
    if (!fi.exists())
        return;
    QFile f(hostPath);
    constexpr qint64 kMaxSize = 1 << 20;
    if (!fi.isFile() || fi.size() > kMaxSize || !f.open(QIODevice::ReadOnly))
        throw ED(QStringLiteral("Не могу прочитать файл ") + fi.fileName());
    const QByteArray raw = f.readAll();
    if (f.error() != QFile::NoError)
        throw ED(QStringLiteral("Не могу прочитать файл ") + fi.fileName());

    const QString text = xr::platform::decode(raw, xr::platform::CodePage::Win1251);
    QHash<QString, QString> *current = nullptr;
    // Splitting on '\n' and then trimming also removes the '\r' of CRLF line ends.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without ']' is ignored, so the keys after it go into the previous section.
            if (close < 0)
                continue;
            // operator[] creates the section the first time it is seen; a repeated header reopens
            // the same map.
            current = &sections_[line.mid(1, close - 1).trimmed().toString().toLower()];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips keys before the first header, and lines whose '=' is missing or comes first.
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed().toString().toLower();
        if (!current->contains(key)) // the first occurrence of a key wins
            current->insert(key, line.mid(eq + 1).trimmed().toString());
    }
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto s = sections_.constFind(section.toLower());
    if (s == sections_.cend())
        return def;
    const auto v = s->constFind(key.toLower());
    if (v == s->cend())
        return def;
    QString value = *v;
    // Only a matching pair is removed: "x" in quotes gives x, while a lone quote stays as it is.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool TIniFile::ParseInteger(const QString &text, int &value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // Takes one leading sign at most; the rest must be digits, so "+" alone or "--1" fails.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    const auto digits = DigitsValue(QStringView(t).mid(i));
    if (!digits)
        return false;
    long long v = *digits;
    if (negative)
        v = -v;
    // With at most 18 digits, negation cannot overflow. "-2147483648" passes and "2147483648"
    // fails.
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    // A missing key reads as empty text, which ParseInteger rejects, so def is returned.
    return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}
