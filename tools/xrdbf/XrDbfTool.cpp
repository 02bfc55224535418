/*
 * Implements the xrdbf command-line tool over the TDBF table component. run picks info, dump,
 * create or append from the first argument; any ED the component raises becomes its message on err
 * with exit 1, while argument mistakes print the usage and exit 2. Text reaches the output through
 * Utf8Out, a fixed buffer filled with UTF-8 and written with fwrite, whose failures stick until
 * flush reports them. dumpRecords writes character and number fields straight from their stored
 * bytes through per-code-page tables of precomputed UTF-8 or escape pieces, and takes other field
 * types through GetFieldData.
 */
#include "XrDbfTool.h"
#include "Gvar.h"

#include "DBF.h"
#include "CodePage.h"
#include "Paths.h"
#include "Regional.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace xrdbf {

namespace {

const char kUsage[] =
    "Usage:\n"
    "  xrdbf info TABLE\n"
    "  xrdbf dump TABLE\n"
    "  xrdbf create TABLE NAME:TYPE:WIDTH[:DECIMALS] ...\n"
    "  xrdbf append TABLE VALUE ...\n"
    "TABLE is a .dbf file, as a Windows-style path (base\\kassbook.dbf) or a host path.\n"
    "TYPE is C (character), N (numeric), F (float), D (date) or L (logical).\n"
    "dump writes one line per record, the values separated by tabs, as the table\n"
    "component reads them under the current regional settings (UTF-8); a backslash\n"
    "and control characters in a value are written as \\\\, \\t, \\n, \\r and \\xHH.\n"
    "append fills the fields in order; missing values stay blank. Dates are dd.mm.yy,\n"
    "numbers use \".\" or the regional decimal separator, logicals True/False/Yes/No.\n"
    "create refuses to replace an existing file.\n";

// Always exit status 2; the problem line, when given, comes before the usage text.
int usage(FILE *err, const QString &problem = QString())
{
    Utf8Out e(err);
    if (!problem.isEmpty()) {
        e.appendLatin1("xrdbf: ");
        e.append(problem);
        e.put('\n');
    }
    e.appendLatin1(kUsage);
    return 2;
}

// Always exit status 1; no program prefix is added here, so callers include it in the message when
// wanted.
int failure(FILE *err, const QString &message)
{
    // The component separates the lines of some messages by a carriage return alone;
    // shown as a line break here so a terminal does not overwrite the first line.
    QString text = message;
    text.replace(QChar(13), QChar(10));
    Utf8Out e(err);
    e.append(text);
    e.put('\n');
    return 1;
}

// At least two lowercase hex digits: 0x26 gives "0x26", 3 gives "0x03".
QString hex2(unsigned v) { return QStringLiteral("0x%1").arg(v, 2, 16, QChar(u'0')); }

int info(const QString &name, FILE *out)
{
    TDBF t;
    t.SetTableName(name);
    t.SetExclusive(false);
    t.Open();
    Utf8Out o(out);
    const QDate date = t.LastUpdate();
    QString text;
    text += QStringLiteral("Version byte:  ") + hex2(t.VersionByte()) + u'\n';
    text += QStringLiteral("Last update:   ") +
            (date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("(no valid date)")) + u'\n';
    text += QStringLiteral("Records:       ") + QString::number(t.RecordCount());
    if (t.HeaderRecordCount() != uint32_t(t.RecordCount()))
        text += QStringLiteral(" (the header says %1; the file holds %2 in full)")
                    .arg(t.HeaderRecordCount())
                    .arg(t.RecordCount());
    text += u'\n';
    text += QStringLiteral("Header length: ") + QString::number(t.HeaderLength()) + u'\n';
    text += QStringLiteral("Record length: ") + QString::number(t.RecordLength()) + u'\n';
    // Any language byte other than 0x26 is labelled code page 1251.
    text += QStringLiteral("Language byte: ") + hex2(t.LanguageByte()) +
            (t.LanguageByte() == 0x26 ? QStringLiteral(" (DOS Cyrillic, code page 866)")
                                      : QStringLiteral(" (Windows Cyrillic, code page 1251)")) +
            u'\n';
    text += QStringLiteral("Fields:        ") + QString::number(t.FieldCount()) + u'\n';
    text += QStringLiteral("  No  Name        Type  Width  Decimals\n");
    // Fields are numbered from 1, as FieldInfo takes them.
    for (int i = 1; i <= t.FieldCount(); ++i) {
        const TDbfFieldInfo f = t.FieldInfo(i);
        text += QString::number(i).rightJustified(4) + QLatin1String("  ") + f.Name.leftJustified(10) + QLatin1String("  ") +
                QString(QLatin1Char(f.Type)).leftJustified(4) + QLatin1String("  ") + QString::number(f.Width).rightJustified(5) +
                QLatin1String("  ") + QString::number(f.Decimals).rightJustified(8) + u'\n';
    }
    o.append(text);
    t.Close();
    return 0;
}

int dump(const QString &name, FILE *out)
{
    TDBF t;
    t.SetTableName(name);
    t.SetExclusive(false);
    t.Open();
    bool written;
    {
        Utf8Out o(out);
        dumpRecords(t, o);
        // The flush result covers every write through o, so one failed fwrite anywhere in the dump
        // gives exit 1.
        written = o.flush();
    }
    t.Close();
    if (!written) {
        std::fputs("xrdbf: the output could not be written\n", stderr);
        return 1;
    }
    return 0;
}

struct FieldSpec {
    QString name;
    TDbfFieldType type;
    uint8_t width;
    uint8_t decimals;
};

// A string longer than three characters is refused before DigitsValue is asked; width and decimals
// are stored in one byte each, hence the 255 limit.
std::optional<int> byteNumber(const QString &s)
{
    const auto v = s.size() > 3 ? std::nullopt : DigitsValue(s);
    if (!v || *v > 255)
        return std::nullopt;
    return int(*v);
}

// Example: "KOD:N:10:2" gives a numeric field of width 10 with 2 decimals, and "NAME:c:40" a
// character field with 0 decimals, since the type letter may be either case; "X:CC:5" and "X:C"
// are refused. The name is not checked here.
std::optional<FieldSpec> parseField(const QString &arg)
{
    const QStringList parts = arg.split(u':');
    if (parts.size() < 3 || parts.size() > 4 || parts[1].size() != 1)
        return std::nullopt;
    FieldSpec f;
    f.name = parts[0];
    switch (parts[1].at(0).toUpper().unicode()) {
    case u'C': f.type = fkCharacter; break;
    case u'N': f.type = fkNumeric; break;
    case u'F': f.type = fkFloat; break;
    case u'D': f.type = fkDate; break;
    case u'L': f.type = fkLogical; break;
    default: return std::nullopt;
    }
    const auto width = byteNumber(parts[2]);
    const auto decimals = parts.size() == 4 ? byteNumber(parts[3]) : std::optional<int>(0);
    if (!width || !decimals)
        return std::nullopt;
    f.width = uint8_t(*width);
    f.decimals = uint8_t(*decimals);
    return f;
}

// Every definition is parsed before the file is looked at, so a bad one gives exit 2 with nothing
// created, while an existing file gives exit 1.
int create(const QString &name, const QStringList &defs, FILE *err)
{
    std::vector<FieldSpec> fields;
    for (const QString &def : defs) {
        const auto f = parseField(def);
        if (!f)
            return usage(err, QStringLiteral("bad field definition \"%1\"").arg(def));
        fields.push_back(*f);
    }
    TDBF t;
    t.SetTableName(name);
    if (QFileInfo::exists(xr::platform::hostPath(name)))
        return failure(err, QStringLiteral("xrdbf: %1 already exists; it is not replaced").arg(name));
    t.SetExclusive(false);
    for (const FieldSpec &f : fields)
        t.AddFieldDefs(f.name, f.type, f.width, f.decimals);
    t.CreateTable();
    t.Close();
    return 0;
}

int append(const QString &name, const QStringList &values)
{
    TDBF t;
    t.SetTableName(name);
    t.SetExclusive(false);

    // First every value is tried on the record buffer alone and the change dropped by
    // Close, so that a refused value leaves no blank record behind.
    t.Open();
    // Taken before the trial, because the component's message names the current record, RecNo, not
    // the one Append would add: with 5 records and the cursor on 1, "Ряд: 1," becomes "Ряд: 6,".
    const int newRow = t.RecordCount() + 1;
    try {
        for (int i = 0; i < values.size(); ++i)
            t.SetFieldData(i + 1, values[i]);
    } catch (const ED &e) {
        // The message names the row the value was tried on; name the row it was meant for.
        QString text = e.Message();
        text.replace(QStringLiteral("Ряд: %1,").arg(t.RecNo()), QStringLiteral("Ряд: %1,").arg(newRow));
        t.Close();
        // Rethrown as ED so that run reports it with exit 1.
        throw ED(text);
    }
    t.Close();

    // The second pass repeats the same values on a freshly appended record, which Post writes.
    t.Open();
    t.Append();
    for (int i = 0; i < values.size(); ++i)
        t.SetFieldData(i + 1, values[i]);
    t.Post();
    t.Close();
    return 0;
}

} // namespace

void Utf8Out::append(const QString &text)
{
    const qsizetype n = text.size();
    // One UTF-16 unit needs at most three UTF-8 bytes, so n*3 is the worst case: 2000 units need
    // room for 6000 bytes.
    if (size_t(n) * 3 > kCapacity - used_) {
        flush();
        if (size_t(n) * 3 > kCapacity) { // longer than the whole buffer: through a copy
            const QByteArray utf8 = text.toUtf8();
            failed_ |= std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream_) != size_t(utf8.size());
            return;
        }
    }
    // Stateless and per thread, so no partial state carries over between texts and threads do not
    // share the encoder; appendToBuffer returns the end of what it wrote.
    static thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    used_ = size_t(encoder.appendToBuffer(buf_.get() + used_, text) - buf_.get());
}

void Utf8Out::appendLatin1(const char *text)
{
    // Each byte goes through put unchanged, with no encoding, so only ASCII text comes out as
    // valid UTF-8.
    while (*text)
        put(*text++);
}

// failed_ only ever gains true, so the result reports any write failure since the buffer was made,
// not just this flush.
bool Utf8Out::flush()
{
    if (used_ > 0)
        failed_ |= std::fwrite(buf_.get(), 1, used_, stream_) != used_;
    used_ = 0;
    failed_ |= std::fflush(stream_) != 0;
    return !failed_;
}

namespace {

// C0 controls, the backslash, DEL and the C1 controls 0x80 to 0x9F.
bool needsEscape(char16_t c) { return c < 0x20 || c == u'\\' || (c >= 0x7F && c <= 0x9F); }

// The escape of one character that needsEscape.
void appendEscaped(QString &escaped, QChar c)
{
    // A character without a short form becomes \x and two lowercase hex digits: ESC gives \x1b,
    // and 0x85 gives \x85.
    const char16_t u = c.unicode();
    if (u == u'\t')
        escaped += QLatin1String("\\t");
    else if (u == u'\n')
        escaped += QLatin1String("\\n");
    else if (u == u'\r')
        escaped += QLatin1String("\\r");
    else if (u == u'\\')
        escaped += QLatin1String("\\\\");
    else
        escaped += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
}

// A value on a dump line: a backslash and control characters would break the line or the
// columns, so they are written as \t, \n, \r, \\ and \xHH.
void appendEscaped(Utf8Out &out, const QString &value)
{
    // Values that need no escape are appended without a copy.
    if (std::none_of(value.cbegin(), value.cend(), [](QChar c) { return needsEscape(c.unicode()); })) {
        out.append(value);
        return;
    }
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (QChar c : value) {
        if (needsEscape(c.unicode()))
            appendEscaped(escaped, c);
        else
            escaped += c;
    }
    out.append(escaped);
}

// What one character becomes on a dump line: its UTF-8 bytes, or its escape.
struct Piece {
    // dumpRecords always copies all four bytes and then advances by len, so bytes past len are
    // never kept.
    char b[4];
    uint32_t len; // four bytes, so that a piece is one aligned eight-byte load
};

// Examples: 'A' gives one byte, 'Ж' two UTF-8 bytes, a tab the two bytes \t, and DEL the four
// bytes \x7f; no piece is longer than four bytes.
Piece pieceOf(char16_t u)
{
    Piece p{};
    QByteArray text;
    if (needsEscape(u)) {
        QString e;
        appendEscaped(e, QChar(u));
        text = e.toLatin1();
    } else {
        text = QString(QChar(u)).toUtf8();
    }
    p.len = uint8_t(std::min<qsizetype>(text.size(), 4));
    std::memcpy(p.b, text.constData(), p.len);
    return p;
}

// The piece of each byte of a code page.
const Piece *pieceTable(xr::platform::CodePage cp)
{
    // Built once, on first use, for both code pages; any page other than Dos866 gets the 1251
    // table.
    static const auto tables = [] {
        std::array<std::array<Piece, 256>, 2> t{};
        const xr::platform::CodePage pages[2] = {xr::platform::CodePage::Win1251, xr::platform::CodePage::Dos866};
        for (int p = 0; p < 2; ++p) {
            const char16_t *chars = xr::platform::byteTable(pages[p]);
            for (int b = 0; b < 256; ++b)
                t[p][b] = pieceOf(chars[b]);
        }
        return t;
    }();
    return tables[cp == xr::platform::CodePage::Dos866 ? 1 : 0].data();
}

} // namespace

void dumpRecords(TDBF &table, Utf8Out &out)
{
    const int records = table.RecordCount();
    const int fields = table.FieldCount();
    // An empty table writes nothing, not even a newline.
    if (records < 1)
        return;
    // Character and number fields go from their stored bytes straight to the line, byte
    // by byte through a table (the text GetFieldData would give, without a QString on
    // the way); dates and logical values through GetFieldData.
    struct Column {
        const Piece *pieces = nullptr; // null: through GetFieldData
        bool number = false;           // the first "." is the regional separator
    };
    // Indexed by field number from 1; element 0 is never read.
    std::vector<Column> columns(size_t(fields) + 1);
    for (int f = 1; f <= fields; ++f) {
        const char type = table.FieldInfo(f).Type;
        if (type == 'C' || type == 'N' || type == 'F')
            columns[size_t(f)] = {pieceTable(table.FieldCodePage(f)), type != 'C'};
    }
    // Numbers show the regional separator in place of their first stored '.': with ',' the stored
    // "  12.50" becomes "  12,50".
    const Piece separator = pieceOf(xr::platform::decimalSeparator().unicode());
    QString value;
    // Records are walked from First with Next, RecordCount times.
    table.First();
    for (int r = 0; r < records; ++r) {
        for (int f = 1; f <= fields; ++f) {
            if (f > 1)
                out.put('\t');
            const Column &c = columns[size_t(f)];
            if (!c.pieces) {
                table.GetFieldData(f, value);
                appendEscaped(out, value);
                continue;
            }
            const QByteArrayView bytes = table.GetFieldBytes(f);
            const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
            const qsizetype n = bytes.size();
            // Room for four bytes per stored byte, since each piece is copied as all four bytes of
            // b even when shorter: a 10-byte field asks for 40.
            char *const start = out.room(size_t(n) * sizeof(Piece::b));
            char *dst = start;
            qsizetype i = 0;
            if (c.number) {
                // Only the first '.' is swapped; with none, dot is null and no byte matches it.
                const void *dot = std::memchr(src, '.', size_t(n));
                for (; i < n; ++i) {
                    const Piece &p = src + i == dot ? separator : c.pieces[src[i]];
                    std::memcpy(dst, p.b, sizeof p.b);
                    dst += p.len;
                }
            } else {
#ifdef __SSE2__
                // Printable ASCII other than the backslash is the same byte on the line:
                // sixteen at a time while that holds.
                const __m128i blank = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F), slash = _mm_set1_epi8('\\');
                // The step past a block is in the loop's increment, so a block that breaks out
                // leaves i and dst at its start, and the byte loop below handles it and everything
                // after.
                for (; i + 16 <= n; i += 16, dst += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
                    // signed: bytes 0x80..0xFF count as below the blank too
                    const __m128i odd = _mm_or_si128(_mm_cmplt_epi8(v, blank),
                                                     _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, slash)));
                    if (_mm_movemask_epi8(odd) != 0)
                        break;
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
                }
#endif
                for (; i < n; ++i) {
                    const Piece &p = c.pieces[src[i]];
                    std::memcpy(dst, p.b, sizeof p.b);
                    dst += p.len;
                }
            }
            // Only the bytes actually produced are counted, not the whole reserved room.
            out.advance(size_t(dst - start));
        }
        out.put('\n');
        table.Next();
    }
}

// -h, --help and help print the usage to out with exit 0; a known command with the wrong number of
// arguments, or an unknown command, prints it to err with exit 2.
int run(const QStringList &args, FILE *out, FILE *err)
{
    if (args.isEmpty())
        return usage(err);
    const QString &command = args[0];
    if (command == u"-h" || command == u"--help" || command == u"help") {
        Utf8Out o(out);
        o.appendLatin1(kUsage);
        return 0;
    }
    // Only the command bodies are guarded; an ED from any of them becomes exit 1.
    try {
        if (command == u"info" && args.size() == 2)
            return info(args[1], out);
        if (command == u"dump" && args.size() == 2)
            return dump(args[1], out);
        if (command == u"create" && args.size() >= 3)
            return create(args[1], args.mid(2), err);
        if (command == u"append" && args.size() >= 3)
            return append(args[1], args.mid(2));
    } catch (const ED &e) {
        return failure(err, e.Message());
    }
    if (command == u"info" || command == u"dump" || command == u"create" || command == u"append")
        return usage(err, QStringLiteral("wrong number of arguments for %1").arg(command));
    return usage(err, QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace xrdbf
