#pragma once
// Regional settings: short date, long time, decimal separator.
// Defaults are those of a Russian office; each is overridable by environment:
//   XR_SHORT_DATE (Qt date format, default "dd.MM.yyyy"),
//   XR_LONG_TIME (Qt time format, default "H:mm:ss"),
//   XR_DECIMAL_SEPARATOR (one character, default ",").
#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace xr::platform {

// The language of what Qt itself shows (its dialogs' buttons, calendar month and day
// names, the week starting on Monday): that of a Russian office, whatever the machine's.
QLocale displayLocale();

QString shortDateFormat();
QString longTimeFormat();
QChar decimalSeparator();

QString dateToStr(const QDate &d);          // short date
QString timeToStr(const QTime &t);          // long time
QString dateTimeToStr(const QDateTime &dt); // short date, one blank, long time

std::optional<QDate> strToDate(const QString &s);
std::optional<QTime> strToTime(const QString &s);
std::optional<QDateTime> strToDateTime(const QString &s);

// A number written with the regional decimal separator; no thousands separators,
// no exponent. Leading/trailing blanks are not allowed.
std::optional<double> strToFloat(const QString &s);
// General format: up to 15 significant digits, no thousands separators,
// regional decimal separator ("1500,5").
QString floatToStr(double v);

} // namespace xr::platform
