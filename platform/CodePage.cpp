/*
 * Converts between Unicode and the two single-byte code pages. Bytes below 0x80 stand for
 * themselves, and each code page's upper half is looked up in its own 128-entry table. Encoding
 * goes the other way through reverse tables indexed by UTF-16 code unit, built once on first use.
 * decode and encode are thin wrappers over the append forms, and unencodable and recode are built
 * on encode and decode.
 */
#include "CodePage.h"

#include <array>

namespace xr::platform {

namespace {

// Bytes 0x80..0xFF of code page 1251.
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// Bytes 0x80..0xFF of code page 866.
const char16_t kCp866[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Any value other than Dos866 selects the 1251 table.
const char16_t *upperHalf(CodePage cp) { return cp == CodePage::Dos866 ? kCp866 : kCp1251; }

// Reverse tables: Unicode code unit -> byte + 1 (0 = no place in the code page).
struct Reverse {
    // Each array has 65536 entries of two bytes, one for every UTF-16 code unit. The value stored
    // is byte + 1, so the zero from value-initialisation marks a code unit with no byte.
    std::array<uint16_t, 0x10000> win1251{};
    std::array<uint16_t, 0x10000> dos866{};
};

const Reverse &reverse()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const Reverse r = [] {
        Reverse t;
        for (int b = 0; b < 128; ++b) {
            t.win1251[b] = uint16_t(b + 1);
            t.dos866[b] = uint16_t(b + 1);
        }
        for (int b = 128; b < 256; ++b) {
            t.win1251[kCp1251[b - 128]] = uint16_t(b + 1);
            t.dos866[kCp866[b - 128]] = uint16_t(b + 1);
        }
        return t;
    }();
    return r;
}

} // namespace

const char16_t *byteTable(CodePage cp)
{
    // The 256-entry tables are built once: index 0 holds 1251 and index 1 holds 866.
    static const auto tables = [] {
        std::array<std::array<char16_t, 256>, 2> t{};
        for (int b = 0; b < 256; ++b) {
            t[0][b] = b < 128 ? char16_t(b) : kCp1251[b - 128];
            t[1][b] = b < 128 ? char16_t(b) : kCp866[b - 128];
        }
        return t;
    }();
    return tables[cp == CodePage::Dos866 ? 1 : 0].data();
}

// Grows out by exactly one code unit per byte, then writes straight into its storage. Every byte
// has a value, so there is no failure case. For example, in 1251 the byte 0x41 stays U+0041, and
// 0xC0 reads kCp1251[0x40].
void decodeAppend(QByteArrayView bytes, CodePage cp, QString &out)
{
    const char16_t *hi = upperHalf(cp);
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const unsigned char b = src[i];
        dst[i] = b < 128 ? char16_t(b) : hi[b - 128];
    }
}

QString decode(QByteArrayView bytes, CodePage cp)
{
    QString s;
    decodeAppend(bytes, cp, s);
    return s;
}

// Sizes out for one byte per code unit up front, then fills it in. At the first unit with no byte,
// it shrinks out back to the bytes already written and returns that unit's index. For example, if
// the third unit of a five-unit text has no place, out keeps the two earlier bytes and the result
// is 2.
qsizetype encodeAppend(QStringView text, CodePage cp, QByteArray &out)
{
    const auto &rev = cp == CodePage::Dos866 ? reverse().dos866 : reverse().win1251;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *dst = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A reverse entry of 0 means no place; any other entry is the byte + 1.
        const uint16_t r = u < 128 ? uint16_t(u + 1) : rev[u];
        if (r == 0) {
            out.resize(start + i);
            return i;
        }
        dst[i] = char(r - 1);
    }
    return -1;
}

std::optional<QByteArray> encode(QStringView text, CodePage cp)
{
    QByteArray out;
    // Any index, including 0, means failure. An empty text gives an empty array, not nullopt.
    if (encodeAppend(text, cp, out) >= 0)
        return std::nullopt;
    return out;
}

QString unencodable(QStringView text, CodePage cp)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another unit is tested together with it, so a character
        // outside the BMP is reported whole rather than as two halves.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = text.mid(i, n);
        // The contains check keeps each unencodable character only once, at its first position.
        if (!encode(c, cp) && !out.contains(c))
            out += c;
        // Skips the second unit of a pair that was tested together.
        i += n - 1;
    }
    return out;
}

QString codePageName(CodePage cp)
{
    return cp == CodePage::Dos866 ? QStringLiteral("DOS-866") : QStringLiteral("Windows-1251");
}

std::optional<char> recode(char byte, CodePage from, CodePage to)
{
    // Bytes below 0x80 always come back unchanged. An upper-half byte fails when its Unicode
    // character has no place in the target page. One byte decodes to one unit and encodes to one
    // byte, so at(0) exists.
    const QString u = decode(QByteArrayView(&byte, 1), from);
    auto b = encode(u, to);
    if (!b)
        return std::nullopt;
    return b->at(0);
}

} // namespace xr::platform
