/*
 * Makes outside text fit on one line and, for notification bodies, escapes and shortens it.
 * OneLine keeps whole surrogate pairs, turns each lone surrogate into U+FFFD and replaces every
 * line-breaking or direction-changing character with a blank. EscapedBody builds on OneLine,
 * escapes the text, and cuts it piece by piece to a size budget.
 */
#include "PlainText.h"

namespace xr::services {

namespace {
bool breaksLine(char32_t c)
{
    // C0 includes tab, CR and LF. 0x7F–0x9F are DEL and C1. 0x202A–0x202E and 0x2066–0x2069 are
    // the bidirectional embeddings, overrides and isolates.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

QString OneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++k));
        } else if (c.isSurrogate()) {
            out.append(QChar(QChar::ReplacementCharacter)); // half a pair is not a character
        } else {
            out.append(breaksLine(c.unicode()) ? QChar(u' ') : c);
        }
    }
    return out;
}

QString EscapedBody(const QString &text, int maxChars)
{
    const QString plain = OneLine(text);
    const QString whole = plain.toHtmlEscaped();
    // maxChars counts UTF-16 code units of the escaped text, so "&" costs five.
    if (whole.size() <= maxChars)
        return whole;
    // Too long: whole pieces (a character, a pair, an entity) while "…" still fits.
    const QString ellipsis = QStringLiteral("…");
    QString out;
    for (qsizetype k = 0; k < plain.size();) {
        // Each piece is escaped on its own, so an entity is added whole or not at all.
        const qsizetype len = plain.at(k).isHighSurrogate() && k + 1 < plain.size() ? 2 : 1;
        const QString piece = plain.mid(k, len).toHtmlEscaped();
        if (out.size() + piece.size() + ellipsis.size() > maxChars)
            break;
        out += piece;
        k += len;
    }
    // With maxChars below one, nothing fits, and the empty text is returned without the ellipsis.
    return maxChars >= ellipsis.size() ? out + ellipsis : out;
}

} // namespace xr::services
