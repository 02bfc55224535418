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
// fails as a whole: a damaged document gives what could be read. A caller that shows
// documents from outside bounds what is built (ReadLimits): text, paragraphs, runs of
// formatting, and the length of one paragraph, since a text view lays out a long
// paragraph in time that grows with the square of its length.
//
// Writing gives \ansicpg1251 text: every character of code page 1251 as itself or as a
// \'xx escape, any other as \uN with "?" as its fallback (\uc1). Every paragraph ends
// with \par, as office editors write it; a reader drops the last \par of a document.
#include <QByteArray>

#include "CodePage.h"

class QTextDocument;

namespace xr::rtf {

inline constexpr qint64 MaxInputBytes = qint64(16) << 20; // larger input is read up to here
inline constexpr int MaxGroupDepth = 128;                  // deeper groups are skipped
inline constexpr int MaxNumberDigits = 10;                 // further digits of a number are ignored

// What a reading may build; -1: no bound.
struct ReadLimits {
    qsizetype maxChars = -1;   // characters of text; the rest of the document is cut
    int maxParagraphs = -1;    // paragraphs; the rest of the document is cut
    int maxParagraphChars = -1; // a longer paragraph goes on in a new one, after a blank near
                                // the bound where there is one
    int maxFormatRuns = -1;    // runs of one formatting; later text keeps the last run's
                               // formatting and counts as cut
};

struct ReadResult {
    bool rtf = false; // the input starts as an RTF document
    bool cut = false; // something of the document was left out by the limits
};

// Replaces the content of `doc` with the document in `rtf`. False when the input does
// not start as an RTF document ("{\rtf"); the document is then empty.
bool ReadRtf(const QByteArray &rtf, QTextDocument &doc);
// The same within `limits`.
ReadResult ReadRtf(const QByteArray &rtf, QTextDocument &doc, const ReadLimits &limits);

// Replaces the content of `doc` with `text` in `codePage` as plain text: a line feed
// ends a paragraph, carriage returns and other control characters but the tab are
// dropped. True when the limits cut something.
bool ReadPlainText(const QByteArray &text, xr::platform::CodePage codePage, QTextDocument &doc,
                   const ReadLimits &limits);

// The document as RTF (code page 1251 text with \'xx escapes, \uN for characters
// outside it), with font names, sizes, colours, bold, italic, underline, strike-out,
// alignment, paragraphs and line breaks.
QByteArray WriteRtf(const QTextDocument &doc);

} // namespace xr::rtf
