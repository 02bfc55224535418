#pragma once
// The one conversion point between Unicode and the code pages of stored files.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace xr::platform {

enum class CodePage { Win1251, Dos866 };

// Bytes to Unicode. Every byte has a meaning in both code pages
// (the one undefined byte 0x98 of 1251 maps to U+0098).
QString decode(QByteArrayView bytes, CodePage cp);
// Appends the decoded bytes to out (no allocation when out has room).
void decodeAppend(QByteArrayView bytes, CodePage cp, QString &out);
// Unicode to bytes; nullopt when a character has no place in the code page.
std::optional<QByteArray> encode(QStringView text, CodePage cp);
// Appends the encoded text to out (no allocation when out has room). Returns -1, or
// the index of the first character that has no place in the code page; out then
// holds the characters before it.
qsizetype encodeAppend(QStringView text, CodePage cp, QByteArray &out);
// The characters of text that the code page has no place for, each once, in order (a
// character outside the BMP whole); empty when the text can be encoded.
QString unencodable(QStringView text, CodePage cp);
// The code page as people know it: "Windows-1251", "DOS-866".
QString codePageName(CodePage cp);
// Unicode of each of the 256 bytes of a code page (a table of 256 entries).
const char16_t *byteTable(CodePage cp);
// A byte of one code page to the other (via Unicode); nullopt when it has no counterpart.
std::optional<char> recode(char byte, CodePage from, CodePage to);

} // namespace xr::platform
