#pragma once
// The RTF codec of the mail bodies (text.rtf): reads the RTF that an office rich-text
// editor writes into a Qt text document, and writes a Qt text document as RTF that such
// an editor opens with the same text and formatting.
//
// Reading is bounded (input size, group nesting, the length of any number) and never
// fails as a whole: a damaged document gives what could be read.
#include <QByteArray>

class QTextDocument;

namespace xr::rtf {

inline constexpr qint64 MaxInputBytes = qint64(16) << 20; // larger input is read up to here
inline constexpr int MaxGroupDepth = 128;                  // deeper groups are skipped

// Replaces the content of `doc` with the document in `rtf`. False when the input does
// not start as an RTF document ("{\rtf"); the document is then empty.
bool ReadRtf(const QByteArray &rtf, QTextDocument &doc);

// The document as RTF (code page 1251 text with \'xx escapes, \uN for characters
// outside it), with font names, sizes, colours, bold, italic, underline, paragraphs
// and line breaks.
QByteArray WriteRtf(const QTextDocument &doc);

} // namespace xr::rtf
