#pragma once
// Amounts of money counted exactly, in whole kopecks: the cash book stores amounts as
// text ("1234,50"), and summing their binary floating-point values would drift (ten
// thousand times 0,10 is not 1000 in doubles).
#include <QString>
#include <optional>

namespace xr::services {

// An amount as stored: an optional "-", digits with at most one decimal separator ("," or
// the regional one), at least one digit, at most 13 digits before the separator and at
// most two non-zero digits after it. nullopt for anything else (letters, two commas,
// blanks inside, fractions of a kopeck, empty).
std::optional<qint64> ParseKopecks(const QString &text);

// kopecks as text with the regional decimal separator: two decimals ("1234,50") when
// twoDecimals, otherwise the shortest form ("1234,5", "1000", "0").
QString FormatKopecks(qint64 kopecks, bool twoDecimals);

// The same with the digits before the separator grouped by three with a blank
// ("1 234 567,50"), for reading.
QString FormatKopecksGrouped(qint64 kopecks);

// A running sum that says when it stopped fitting.
struct KopeckSum {
    qint64 value = 0;
    bool overflow = false;
    void add(qint64 k)
    {
        if (!overflow && __builtin_add_overflow(value, k, &value))
            overflow = true;
    }
};

} // namespace xr::services
