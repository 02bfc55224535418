/*
 * Formats and parses dates, times and numbers using the short date, long time and decimal
 * separator settings, each read from the environment on every call. The string converters call the
 * format getters, so a changed variable takes effect on the next conversion. Parsers return
 * nullopt instead of a partial value.
 */
#include "Regional.h"

#include <cmath>
#include <cstdio>

namespace xr::platform {

namespace {
QString envOr(const char *name, const char *fallback)
{
    const QByteArray v = qgetenv(name);
    // A variable that is set but empty counts as unset, so the fallback is used.
    return QString::fromUtf8(v.isEmpty() ? QByteArray(fallback) : v);
}
} // namespace

QLocale displayLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

QString shortDateFormat() { return envOr("XR_SHORT_DATE", "dd.MM.yyyy"); }
QString longTimeFormat() { return envOr("XR_LONG_TIME", "H:mm:ss"); }

QChar decimalSeparator()
{
    const QString s = envOr("XR_DECIMAL_SEPARATOR", ",");
    // Only the first character of the variable counts: "., " gives '.'.
    return s.isEmpty() ? QLatin1Char(',') : s.at(0);
}

QString dateToStr(const QDate &d) { return d.toString(shortDateFormat()); }
QString timeToStr(const QTime &t) { return t.toString(longTimeFormat()); }
QString dateTimeToStr(const QDateTime &dt)
{
    return dateToStr(dt.date()) + QLatin1Char(' ') + timeToStr(dt.time());
}

std::optional<QDate> strToDate(const QString &s)
{
    QDate d = QDate::fromString(s.trimmed(), shortDateFormat());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> strToTime(const QString &s)
{
    const QString t = s.trimmed();
    QTime v = QTime::fromString(t, longTimeFormat());
    if (!v.isValid()) {
        // A time written without seconds is accepted as well, as the regional parser does.
        QString fmt = longTimeFormat();
        // "H:mm:ss" becomes "H:mm", so "9:05" is read as 9:05:00.
        fmt.replace(QStringLiteral(":ss"), QString());
        v = QTime::fromString(t, fmt);
    }
    if (!v.isValid())
        return std::nullopt;
    return v;
}

std::optional<QDateTime> strToDateTime(const QString &s)
{
    const QString t = s.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    // With no blank, the text is a date alone and the time is midnight. Otherwise it is split at
    // the first blank, for example "01.02.2009 9:05" into a date and 9:05.
    if (blank < 0) {
        auto d = strToDate(t);
        if (!d)
            return std::nullopt;
        return QDateTime(*d, QTime(0, 0));
    }
    auto d = strToDate(t.left(blank));
    auto tm = strToTime(t.mid(blank + 1));
    if (!d || !tm)
        return std::nullopt;
    return QDateTime(*d, *tm);
}

std::optional<double> strToFloat(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    const QChar sep = decimalSeparator();
    QByteArray c;
    c.reserve(s.size());
    bool seenDigit = false, seenSep = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        // Only ASCII digits are accepted, so Arabic-Indic or other Unicode digits fail.
        if (ch.isDigit() && ch.unicode() < 128) {
            seenDigit = true;
            c.append(char(ch.unicode()));
        } else if (ch == sep && !seenSep) {
            seenSep = true;
            c.append('.');
        } else if ((ch == QLatin1Char('-') || ch == QLatin1Char('+')) && i == 0) {
            c.append(char(ch.unicode()));
        } else {
            return std::nullopt;
        }
    }
    // A sign or separator alone, such as "-" or ",", has no digit and fails.
    if (!seenDigit)
        return std::nullopt;
    bool ok = false;
    const double v = c.toDouble(&ok);
    // Results that do not convert, or that are not finite, are refused.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString floatToStr(double v)
{
    char buf[64];
    // %G drops trailing zeros and uses an exponent only for very large or small magnitudes: 1500.5
    // gives "1500.5", which becomes "1500,5" with a comma separator.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    QString s = QString::fromLatin1(buf);
    if (s.contains(QLatin1Char('E'))) {
        // Keep the exponent form only where fixed notation would be unwieldy.
        return s.replace(QLatin1Char('.'), decimalSeparator());
    }
    return s.replace(QLatin1Char('.'), decimalSeparator());
}

} // namespace xr::platform
