#pragma once
// The RTF codec of the mail bodies (text.rtf): reads the RTF that an office rich-text
// editor writes into a Qt text document, and writes a Qt text document as RTF that such
// an editor opens with the same text and formatting.
//
// Reading understands: code page text with \'xx escapes (the code page of the run's font
// charset, else \ansicpg, else 1251), \uN with its \ucN fallback skipped, the font table
// with \fcharset, \fs sizes, the colour table with \cf, \b \i \ul \strike \plain, \pard with
// \ql \qc \qr \qj, \par and \line, \tab and the usual special characters, \bin data.
// Destinations that hold no body text (\*\..., \info, \stylesheet, \pict, headers, ...)
// are skipped.
//
// Reading is bounded (input size, group nesting, the length of any number) and never
// fails as a whole: a damaged document gives what could be read.
//
// Writing gives \ansicpg1251 text: every character of code page 1251 as itself or as a
// \'xx escape, any other as \uN with "?" as its fallback (\uc1). Every paragraph ends
// with \par, as office editors write it; a reader drops the last \par of a document.
#include <QByteArray>

class QTextDocument;

namespace xr::rtf {

inline constexpr qint64 MaxInputBytes = qint64(16) << 20; // larger input is read up to here
inline constexpr int MaxGroupDepth = 128;                  // deeper groups are skipped
inline constexpr int MaxNumberDigits = 10;                 // further digits of a number are ignored

// Replaces the content of `doc` with the document in `rtf`. False when the input does
// not start as an RTF document ("{\rtf"); the document is then empty.
bool ReadRtf(const QByteArray &rtf, QTextDocument &doc);

// The document as RTF (code page 1251 text with \'xx escapes, \uN for characters
// outside it), with font names, sizes, colours, bold, italic, underline, strike-out,
// alignment, paragraphs and line breaks.
QByteArray WriteRtf(const QTextDocument &doc);

} // namespace xr::rtf
