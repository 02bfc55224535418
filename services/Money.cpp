/*
 * Converts between amount text and whole kopecks using integer arithmetic only. ParseKopecks walks
 * the text once, building rubles and kopecks as separate integers. FormatKopecks splits the
 * absolute value by 100. FormatKopecksGrouped inserts blanks into FormatKopecks' two-decimal
 * output. Every function asks platform::decimalSeparator anew on each call.
 */
#include "Money.h"

#include "Regional.h"

namespace xr::services {

std::optional<qint64> ParseKopecks(const QString &text)
{
    const QChar regional = platform::decimalSeparator();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && text.at(i) == u'-') {
        negative = true;
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0, fracDigits = 0;
    qint64 frac = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            const int d = c.unicode() - u'0';
            if (!separator) {
                // The 13-digit cap keeps whole below 10^13, so whole * 100 + frac stays far inside
                // qint64.
                if (++wholeDigits > 13)
                    return std::nullopt;
                whole = whole * 10 + d;
            } else {
                // Digits after the second are accepted only as zeros: "1,500" gives 150, "1,505"
                // gives nullopt.
                ++fracDigits;
                if (fracDigits <= 2)
                    frac = frac * 10 + d;
                else if (d != 0)
                    return std::nullopt; // a fraction of a kopeck
            }
        } else if ((c == u',' || c == regional) && !separator) {
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    // "-", "," and the empty string have no digit and are refused here.
    if (wholeDigits + fracDigits == 0)
        return std::nullopt;
    // A single decimal means tens of kopecks: "1,5" gives frac 5, then 50, so 150.
    if (fracDigits == 1)
        frac *= 10;
    const qint64 k = whole * 100 + frac;
    return negative ? -k : k;
}

QString FormatKopecks(qint64 kopecks, bool twoDecimals)
{
    const bool negative = kopecks < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose negation does not
    // fit in qint64.
    const quint64 a = negative ? quint64(0) - quint64(kopecks) : quint64(kopecks);
    QString out = QString::number(a / 100);
    const int frac = int(a % 100);
    // In the short form, frac 50 prints ",5", frac 5 prints ",05" and frac 0 prints nothing.
    if (twoDecimals)
        out += platform::decimalSeparator() + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    else if (frac % 10)
        out += platform::decimalSeparator() + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    else if (frac)
        out += platform::decimalSeparator() + QString::number(frac / 10);
    return negative ? u'-' + out : out;
}

QString FormatKopecksGrouped(qint64 kopecks)
{
    QString plain = FormatKopecks(kopecks, true);
    qsizetype end = plain.indexOf(platform::decimalSeparator());
    if (end < 0)
        end = plain.size();
    const qsizetype begin = plain.startsWith(u'-') ? 1 : 0;
    // Example: "-1234567,50" has end 8 and begin 1, so blanks go in at 5 and then 2, giving "-1
    // 234 567,50". The at > begin test keeps a blank from landing right after the minus sign.
    for (qsizetype at = end - 3; at > begin; at -= 3)
        plain.insert(at, u' ');
    return plain;
}

} // namespace xr::services
