/*
 * Converts between RTF (or plain code page text) and a QTextDocument, keeping fonts, sizes,
 * colours, bold, italic, underline, strike-out and paragraph alignment. Reader walks the bytes
 * once: braces push and pop a GroupState, control words change that state or fill the font and
 * colour tables, and text bytes gather in bytes_ until they are decoded in their font's code page
 * into text_. text_ is then inserted as one formatted run. The ReadLimits are checked as text
 * flows, so the reading stops at the first bound reached and reports cut. Writer walks the
 * document's blocks and fragments and builds the body first, so the font and colour tables it
 * fills can be written ahead of it.
 */
#include "RtfCodec.h"

#include "CodePage.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <optional>

namespace xr::rtf {

namespace {

using xr::platform::CodePage;

// ---------------------------------------------------------------------------------
// Code pages

// Bytes 0x80..0x9F of code page 1252 (the rest of its upper half is Latin-1).
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code page of a font charset; 0 for "the document's code page".
int codePageOfCharset(int charset)
{
    // Maps a font's charset to the code page its bytes are in; any charset not listed gives 0,
    // which codePageOfFont replaces with the document's \ansicpg.
    switch (charset) {
    case 204: return 1251;
    case 238: return 1250;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 163: return 1258;
    case 222: return 874;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 255: return 866;
    case 2: return 1252; // symbol fonts: their bytes as they are
    default: return 0;   // ANSI_CHARSET, DEFAULT_CHARSET and unknown ones
    }
}

// Decodes bytes onto the end of out. The two code pages CodePage knows go to the platform decoder
// and 1252 goes through the table above. Any other number goes to QStringDecoder, tried first by
// its windows- name and then by its CP name; when neither name is known the bytes are read as
// 1251.
void decodeAppend(QByteArrayView bytes, int codePage, QString &out)
{
    switch (codePage) {
    case 1251: xr::platform::decodeAppend(bytes, CodePage::Win1251, out); return;
    case 866: xr::platform::decodeAppend(bytes, CodePage::Dos866, out); return;
    case 1252:
        for (const char ch : bytes) {
            const uchar b = uchar(ch);
            // Example: byte 0x85 takes entry 5 of the table; byte 0xE9 becomes U+00E9 unchanged.
            out += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        }
        return;
    default: break;
    }
    QStringDecoder dec(QByteArray("windows-") + QByteArray::number(codePage));
    if (!dec.isValid())
        dec = QStringDecoder(QByteArray("CP") + QByteArray::number(codePage));
    if (dec.isValid())
        out += dec.decode(bytes);
    else
        xr::platform::decodeAppend(bytes, CodePage::Win1251, out);
}

// ---------------------------------------------------------------------------------
// Reader

enum class Dest : quint8 { Body, FontTable, ColourTable, Skip };

// Character formatting carried by each group. The defaulted == decides when takeProps starts a new
// run and when textByte must decode pending bytes before adding more.
struct CharProps {
    int font = -1;      // font number; -1: the default font
    int halfPoints = 24; // RTF's default size, 12 points
    int colour = 0;     // index into the colour table; 0: automatic
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;

    bool operator==(const CharProps &) const = default;
};

struct GroupState {
    Dest dest = Dest::Body;
    CharProps chars;
    Qt::Alignment align = Qt::AlignLeft;
    int uc = 1; // fallback characters after \uN
};

// One font table entry. charset stays -1 when the entry had no \fcharset, which makes its text use
// the document's code page.
struct FontEntry {
    QString family;
    int charset = -1;
};

// Control words that start a destination whose text is not body text.
bool isSkippedDestination(QByteArrayView w)
{
    // A linear scan, reached only for words that the body and font table branches do not handle
    // themselves.
    static const char *const names[] = {
        "info",      "stylesheet", "pict",       "object",      "header",     "headerl",   "headerr",
        "headerf",   "footer",     "footerl",    "footerr",     "footerf",    "footnote",  "annotation",
        "xe",        "tc",         "txe",        "rxe",         "pn",         "listtable", "listoverridetable",
        "revtbl",    "rsidtbl",    "themedata",  "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl",  "filetbl",    "fldinst",    "nonshppict",  "shp",        "pgdsctbl",  "atnid",
        "atnauthor", "template",   "comment",    "generator",   "userprops",  "docvar",    "mmathPr",
    };
    for (const char *n : names)
        if (w == n)
            return true;
    return false;
}

// Code pages where a character may take two bytes; their pending bytes are not decoded in the
// middle of a run.
bool isDoubleByte(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

// One instance reads one input into one document through one cursor, which starts at the beginning
// of the freshly cleared document.
class Reader {
public:
    Reader(QByteArrayView in, QTextDocument &doc, const ReadLimits &limits)
        : in_(in), cursor_(&doc), limits_(limits)
    {
    }

    // True when any limit dropped text or formatting; meaningful once run or runPlain has
    // returned.
    bool cut() const { return cut_; }

    void run()
    {
        // One edit block: a view showing the document lays it out once, at the end,
        // instead of after every insertion.
        cursor_.beginEditBlock();
        // Reserving the full depth keeps push_back from reallocating as groups nest.
        stack_.reserve(MaxGroupDepth);
        // stop_ is set only when a limit is reached; until then every byte is a brace, a backslash
        // or text.
        while (pos_ < in_.size() && !stop_) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                openGroup();
            } else if (c == '}') {
                ++pos_;
                if (!closeGroup())
                    break; // the document's own group is closed
            } else if (c == '\\') {
                ++pos_;
                controlWord();
            } else {
                ++pos_;
                // Any other byte is text; textByte drops unescaped CR, LF and NUL itself.
                textByte(c);
            }
        }
        finish();
    }

    // Plain text: every line feed ends a paragraph. Read in slices, so a reading that
    // reaches its limits does not decode the rest.
    void runPlain(CodePage codePage)
    {
        // Plain reading opens no group, so st_ stays in Body with default props and the whole text
        // is a single run.
        plain_ = true;
        cursor_.beginEditBlock();
        constexpr qsizetype kSlice = 64 * 1024;
        QString decoded;
        for (qsizetype at = 0; at < in_.size() && !stop_; at += kSlice) {
            decoded.clear();
            xr::platform::decodeAppend(in_.sliced(at, qMin(kSlice, in_.size() - at)), codePage, decoded);
            for (const QChar c : std::as_const(decoded)) {
                // A CR is dropped by isText in appendChar, so a CRLF pair ends exactly one
                // paragraph.
                if (c == u'\n')
                    paragraph();
                else
                    appendChar(c);
                if (stop_)
                    break;
            }
        }
        finish();
    }

private:
    // -- groups --------------------------------------------------------------------
    void openGroup()
    {
        flushBytes();
        skipFallback_ = 0;
        // Once overflow_ is above zero nothing more is pushed; it counts the unpushed groups so
        // their closing braces are matched. Example: with MaxGroupDepth groups open, two more '{'
        // raise it to 2 and the next two '}' lower it back without touching st_.
        if (overflow_ > 0 || int(stack_.size()) >= MaxGroupDepth) {
            ++overflow_; // too deep: the group and everything in it is skipped
            return;
        }
        stack_.push_back(st_);
    }

    bool closeGroup()
    {
        flushBytes();
        skipFallback_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return true;
        }
        if (stack_.empty())
            return false;
        // The last entry is committed only when the \fonttbl group itself closes (its parent is
        // not a font table); inner entry groups leave the entry open until the next \f or this
        // point.
        if (st_.dest == Dest::FontTable && stack_.back().dest != Dest::FontTable)
            commitFont();
        st_ = stack_.back();
        stack_.pop_back();
        // False once the outermost group is popped, so run stops at the document's closing brace
        // and nothing after it is read.
        return !stack_.empty();
    }

    bool skipping() const { return overflow_ > 0 || st_.dest == Dest::Skip; }

    // -- tokens --------------------------------------------------------------------
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A control word is up to 32 letters, an optional signed number and one delimiting blank; a
    // non-letter after the backslash is a control symbol instead.
    void controlWord()
    {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        const qsizetype start = pos_;
        // Only the first 32 letters form the word that handleWord compares.
        while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32)
            ++pos_;
        const QByteArrayView word = in_.sliced(start, pos_ - start);
        while (pos_ < in_.size() && isLetter(in_[pos_])) // an overlong word: the rest is dropped
            ++pos_;
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // A minus counts only when a digit follows: in \b- the word is \b and the '-' is read next
        // as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            // Digits after the first MaxNumberDigits are consumed but not added; qBound below then
            // clamps the result into the int range.
            if (digits++ < MaxNumberDigits)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        hasParam = digits > 0;
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_; // the delimiting blank belongs to the word
        // Example: \fs-5 gives -5; a parameter above 2147483647 gives 2147483647.
        const int value = int(qBound(qint64(-2147483647), negative ? -param : param, qint64(2147483647)));
        handleWord(word, hasParam, value);
    }

    void controlSymbol(char c)
    {
        if (c == '\'') {
            // Example: \'c0 gives hi 12 and lo 0, byte 0xC0, passed as escaped so textByte's CR,
            // LF and NUL drop does not apply.
            const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
            const int lo = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0) { // a broken escape is dropped with its one hex digit
                pos_ += hi >= 0 ? 1 : 0;
                return;
            }
            pos_ += 2;
            textByte(char(hi * 16 + lo), true);
            return;
        }
        if (c == '*') {
            flushBytes();
            // In an overflowed group st_ still belongs to an outer group, so it is left alone.
            if (overflow_ == 0)
                st_.dest = Dest::Skip; // an ignorable destination: none carries body text
            return;
        }
        if (skipping())
            return;
        if (consumeFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        // Escaped braces and backslash are ordinary text bytes in the current code page.
        case '}': textByte(c, true); break;
        case '~': appendChar(QChar(0x00A0)); break;
        case '_': appendChar(QChar(0x2011)); break;
        case '-': break; // optional hyphen
        case '\n':
        // A backslash before a line break ends a paragraph, as \par does.
        case '\r': paragraph(); break;
        case '\t': appendChar(u'\t'); break;
        default: break; // unknown symbols are ignored
        }
    }

    void handleWord(QByteArrayView w, bool hasParam, int n)
    {
        // \binN skips N raw bytes even in skipped groups, because they may contain braces or
        // backslashes; N is limited to what is left of the input.
        if (w == "bin") { // binary data: skipped in any destination
            flushBytes();
            const qint64 len = hasParam && n > 0 ? n : 0;
            pos_ += qsizetype(qMin<qint64>(len, in_.size() - pos_));
            return;
        }
        // Every other word is ignored inside skipped or overflowed groups.
        if (skipping())
            return;
        flushBytes();
        if (consumeFallback())
            return;

        // In the font table only \f, \fcharset and destinations matter; textByte collects the font
        // name.
        if (st_.dest == Dest::FontTable) {
            if (w == "f") {
                commitFont();
                fontNum_ = hasParam ? n : 0;
                fontCharset_ = -1;
            } else if (w == "fcharset") {
                fontCharset_ = n;
            } else if (isSkippedDestination(w)) {
                st_.dest = Dest::Skip;
            }
            return;
        }
        // Each component is clamped to 0..255. colourSet_ marks that an entry had one, so an entry
        // with none, such as the one before the first ';', is stored invalid, meaning automatic.
        if (st_.dest == Dest::ColourTable) {
            if (w == "red")
                colour_.setRed(qBound(0, n, 255));
            else if (w == "green")
                colour_.setGreen(qBound(0, n, 255));
            else if (w == "blue")
                colour_.setBlue(qBound(0, n, 255));
            else
                return;
            colourSet_ = true;
            return;
        }

        CharProps &ch = st_.chars;
        // A toggle without a parameter or with a non-zero one turns on; \b0 turns bold off.
        const bool on = !hasParam || n != 0;
        // Most frequent words first.
        if (w == "par") {
            paragraph();
        } else if (w == "f") {
            // \f without a number falls back to \deff.
            ch.font = hasParam ? n : deff_;
        } else if (w == "fs") {
            // Sizes are in half points; zero or negative values are ignored and larger ones are
            // clamped to 3276.
            if (hasParam && n > 0)
                ch.halfPoints = qMin(n, 3276);
        } else if (w == "b") {
            ch.bold = on;
        } else if (w == "i") {
            ch.italic = on;
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" || w == "uldb" ||
                   w == "ulth" || w == "ulw" || w == "ulwave") {
            ch.underline = on;
        } else if (w == "ulnone") {
            ch.underline = false;
        } else if (w == "strike" || w == "striked") {
            ch.strike = on;
        } else if (w == "v") {
            ch.hidden = on;
        } else if (w == "cf") {
            ch.colour = hasParam ? n : 0;
        } else if (w == "plain") {
            // \plain returns to RTF's defaults but keeps the document's default font.
            ch = CharProps();
            ch.font = deff_;
        } else if (w == "pard") {
            // \pard resets only the alignment, the one paragraph property kept.
            st_.align = Qt::AlignLeft;
        } else if (w == "ql") {
            st_.align = Qt::AlignLeft;
        } else if (w == "qc") {
            st_.align = Qt::AlignHCenter;
        } else if (w == "qr") {
            st_.align = Qt::AlignRight;
        } else if (w == "qj") {
            st_.align = Qt::AlignJustify;
        } else if (w == "u") {
            if (hasParam && n >= -32768 && n <= 65535)
                appendChar(QChar(char16_t(n < 0 ? n + 65536 : n)));
            skipFallback_ = st_.uc;
        } else if (w == "uc") {
            st_.uc = hasParam ? qBound(0, n, 16) : 1;
        } else if (w == "line") {
            appendChar(QChar::LineSeparator);
        } else if (w == "tab" || w == "cell") {
            appendChar(u'\t');
        } else if (w == "sect" || w == "page" || w == "row") {
            paragraph();
        } else if (w == "emdash") {
            appendChar(QChar(0x2014));
        } else if (w == "endash") {
            appendChar(QChar(0x2013));
        } else if (w == "bullet") {
            appendChar(QChar(0x2022));
        } else if (w == "lquote") {
            appendChar(QChar(0x2018));
        } else if (w == "rquote") {
            appendChar(QChar(0x2019));
        } else if (w == "ldblquote") {
            appendChar(QChar(0x201C));
        } else if (w == "rdblquote") {
            appendChar(QChar(0x201D));
        } else if (w == "fonttbl") {
            // Entering the font table clears the entry being built; its entries then reach fonts_
            // through commitFont.
            st_.dest = Dest::FontTable;
            fontNum_ = -1;
            fontCharset_ = -1;
            fontName_.clear();
        } else if (w == "colortbl") {
            st_.dest = Dest::ColourTable;
            // colours_ gains one entry per ';', so the entry before the first ';' is index 0, the
            // automatic colour \cf0 refers to.
            colour_ = QColor(0, 0, 0);
            colourSet_ = false;
        } else if (w == "ansicpg") {
            // \ansicpg sets the code page for fonts without a known charset; without it that stays
            // 1251.
            if (hasParam && n > 0)
                ansiCodePage_ = n;
        } else if (w == "deff") {
            // \deff also gives the current props a font when none has been set yet.
            deff_ = hasParam ? n : 0;
            if (ch.font < 0)
                ch.font = deff_;
        } else if (isSkippedDestination(w)) {
            st_.dest = Dest::Skip;
        }
        // Any other word is formatting this reader does not keep.
    }

    // After \uN the next uc characters (bytes, escapes or control words) are the
    // fallback for readers without Unicode and are dropped.
    bool consumeFallback()
    {
        if (skipFallback_ <= 0)
            return false;
        --skipFallback_;
        return true;
    }

    void textByte(char c, bool escaped = false)
    {
        // Unescaped line breaks and NUL are layout of the RTF file itself, not text.
        if (!escaped && (c == '\r' || c == '\n' || c == '\0'))
            return;
        // Skipping is tested first, so skipped text does not use up a fallback count.
        if (skipping() || consumeFallback())
            return;
        switch (st_.dest) {
        case Dest::Body:
            // Hidden text is dropped before it reaches the pending bytes.
            if (st_.chars.hidden)
                return;
            if (uchar(c) < 0x20) { // control bytes carry no text; a tab is a tab
                if (c == '\t')
                    appendChar(u'\t');
                return;
            }
            // Pending bytes always share one formatting; a change decodes the earlier bytes first.
            if (!bytes_.isEmpty() && !(bytesProps_ == st_.chars))
                flushBytes();
            bytesProps_ = st_.chars;
            bytes_ += c;
            // A long run of text is decoded as it comes, so the limits stop the reading
            // early; a double-byte code page waits for the run's end (a pair must stay whole).
            if (bytes_.size() >= kBytesSlice && !isDoubleByte(codePageOf(bytesProps_)))
                flushBytes();
            return;
        case Dest::FontTable:
            // A ';' ends a font entry. The name is kept as raw bytes, at most 256, and decoded in
            // commitFont with the entry's charset.
            if (c == ';')
                commitFont();
            else if (fontName_.size() < 256)
                fontName_ += c;
            return;
        case Dest::ColourTable:
            if (c == ';') {
                // At most 4096 colours are kept; every ';' still resets the colour being built.
                if (colours_.size() < 4096)
                    colours_.append(colourSet_ ? colour_ : QColor());
                colour_ = QColor(0, 0, 0);
                colourSet_ = false;
            }
            return;
        case Dest::Skip: return;
        }
    }

    // -- font and colour tables ------------------------------------------------------
    void commitFont()
    {
        // An entry with neither number nor name, as right after a committed one, adds nothing.
        if (fontNum_ < 0 && fontName_.isEmpty())
            return;
        if (fonts_.size() < 4096) {
            FontEntry e;
            e.charset = fontCharset_;
            QString name;
            decodeAppend(fontName_, codePageOfFont(fontCharset_), name);
            e.family = name.trimmed();
            // An entry without \f is stored as font 0; a repeated number replaces the earlier
            // entry.
            fonts_.insert(fontNum_ < 0 ? 0 : fontNum_, e);
        }
        fontNum_ = -1;
        fontCharset_ = -1;
        fontName_.clear();
    }

    int codePageOfFont(int charset) const
    {
        const int cp = codePageOfCharset(charset);
        // Example: \fcharset204 gives 1251; charset 0 or a font without \fcharset uses \ansicpg.
        return cp != 0 ? cp : ansiCodePage_;
    }

    int codePageOf(const CharProps &p) const
    {
        const auto it = fonts_.constFind(p.font);
        // Text in a font missing from the table uses the document's code page.
        return codePageOfFont(it == fonts_.cend() ? -1 : it->charset);
    }

    // -- body text ---------------------------------------------------------------------
    void flushBytes()
    {
        if (bytes_.isEmpty())
            return;
        // The run is chosen before decoding, so takeProps can insert the previous run's text_
        // before the new text is appended.
        takeProps(bytesProps_);
        const qsizetype from = text_.size();
        decodeAppend(bytes_, codePageOf(bytesProps_), text_);
        bytes_.clear();
        // A decoder may give control characters for bytes it cannot map.
        const auto kept = std::remove_if(text_.begin() + from, text_.end(), [](QChar c) { return !isText(c.unicode()); });
        text_.truncate(kept - text_.begin());
        flushWhenFull();
    }

    // Text about to be added in `p`: a new run starts, unless the runs are used up.
    void takeProps(const CharProps &p)
    {
        // Same formatting: the text joins the pending run.
        if (textProps_ == p)
            return;
        // A negative maxFormatRuns means no bound.
        if (limits_.maxFormatRuns >= 0 && runs_ >= limits_.maxFormatRuns) {
            cut_ = true; // the text goes on in the last run's formatting
            return;
        }
        flushText();
        textProps_ = p;
        ++runs_;
    }

    // Pending text that reaches the text bound goes into the document at once, which
    // ends the reading there.
    void flushWhenFull()
    {
        // (a high surrogate waits for its partner: the pair is kept or cut whole)
        if (limits_.maxChars >= 0 && !text_.isEmpty() && docChars_ + text_.size() >= limits_.maxChars &&
            !text_.back().isHighSurrogate())
            flushText();
    }

    // Control characters and the ones a text document reserves for its own structure
    // (paragraph and frame marks, embedded objects) are not text.
    static bool isText(char16_t u)
    {
        return (u >= 0x20 || u == u'\t') && u != QChar::ParagraphSeparator && u != 0xFDD0 && u != 0xFDD1 &&
               u != QChar::ObjectReplacementCharacter;
    }

    void appendChar(QChar c)
    {
        if (st_.dest != Dest::Body || st_.chars.hidden)
            return;
        if (c == QChar::ParagraphSeparator) {
            paragraph();
            return;
        }
        if (!isText(c.unicode()) || stop_)
            return;
        // Pending bytes are decoded first, so the character lands after them.
        flushBytes();
        takeProps(st_.chars);
        text_ += c;
        flushWhenFull();
    }

    QTextCharFormat formatOf(const CharProps &p)
    {
        QTextCharFormat f;
        if (plain_)
            return f; // plain text takes the document's default font
        const auto font = fonts_.constFind(p.font);
        if (font != fonts_.cend() && !font->family.isEmpty())
            f.setFontFamilies({font->family});
        // Example: \fs21 gives 10.5 points.
        f.setFontPointSize(p.halfPoints / 2.0);
        f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(p.italic);
        f.setFontUnderline(p.underline);
        f.setFontStrikeOut(p.strike);
        // Colour 0 and indexes past the table keep the automatic colour.
        if (p.colour > 0 && p.colour < colours_.size() && colours_[p.colour].isValid())
            f.setForeground(colours_[p.colour]);
        return f;
    }

    void flushText()
    {
        if (text_.isEmpty())
            return;
        QString text = std::move(text_);
        text_.clear();
        // Paragraph breaks owed by earlier \par are inserted first, so this text starts in the
        // paragraph after them.
        startPendingParagraphs();
        if (stop_)
            return;
        // Example: maxChars 100, docChars_ 95 and 10 pending characters: 5 are kept (4 if the
        // fifth is a high surrogate) and the reading stops.
        if (limits_.maxChars >= 0 && docChars_ + text.size() > limits_.maxChars) {
            qsizetype keep = limits_.maxChars - docChars_;
            if (keep > 0 && text[keep - 1].isHighSurrogate())
                --keep;
            text.truncate(keep);
            cut_ = stop_ = true;
        }
        docChars_ += text.size();
        const QTextCharFormat format = formatOf(textProps_);
        // A paragraph longer than the bound goes on in a new one.
        const qsizetype maxPara = limits_.maxParagraphChars;
        qsizetype from = 0;
        // Example: maxParagraphChars 10, paraChars_ 6 and text "abc defghij": room is 4, breakAt
        // returns 4 at the blank, "abc " ends the paragraph, and the 7 characters left fit into
        // the new one.
        while (maxPara > 0 && paraChars_ + (text.size() - from) > maxPara) {
            const qsizetype take = breakAt(QStringView(text).sliced(from), maxPara - paraChars_, maxPara);
            cursor_.insertText(text.sliced(from, take), format);
            from += take;
            if (!newBlock()) {
                cut_ = stop_ = true;
                return;
            }
        }
        cursor_.insertText(from == 0 ? text : text.sliced(from), format);
        paraChars_ += text.size() - from;
    }

    // How much of `text` fits into the `room` left in a paragraph of at most `maxPara`
    // characters: up to and with the last blank in the second half of the bound, else
    // all of the room (never between the two halves of a surrogate pair).
    static qsizetype breakAt(QStringView text, qsizetype room, qsizetype maxPara)
    {
        // Example: room 10 and maxPara 10: positions 10 down to 6 are tried, so a blank in the
        // first half of the room is not used.
        for (qsizetype i = room; i > 0 && i > room - maxPara / 2; --i)
            if (text[i - 1] == u' ' || text[i - 1] == u'\t')
                return i;
        if (room > 1 && text[room - 1].isHighSurrogate())
            return room - 1;
        return room;
    }

    // Starts a new paragraph with the current alignment; false when the paragraphs are
    // used up (the reading stops there).
    bool newBlock()
    {
        // blocks_ starts at 1 for the document's first block; a negative maxParagraphs means no
        // bound.
        if (limits_.maxParagraphs >= 0 && blocks_ >= limits_.maxParagraphs)
            return false;
        // insertBlock carries the cursor's block format over, so applyAlignment changes it only
        // when the alignment differs.
        cursor_.insertBlock();
        applyAlignment();
        ++blocks_;
        paraChars_ = 0;
        return true;
    }

    void startPendingParagraphs()
    {
        // Stops at the first paragraph refused; the count is then cleared below.
        for (; pendingParagraphs_ > 0 && !stop_; --pendingParagraphs_)
            if (!newBlock())
                cut_ = stop_ = true;
        pendingParagraphs_ = 0;
    }

    void applyAlignment()
    {
        QTextBlockFormat bf = cursor_.blockFormat();
        if (bf.alignment() != st_.align) {
            bf.setAlignment(st_.align);
            cursor_.setBlockFormat(bf);
        }
    }

    // Ends the current paragraph. The new block is started only when something
    // follows, so the document's final \par adds no empty paragraph.
    void paragraph()
    {
        // A \par inside the font or colour table, or after a stop, does nothing.
        if (st_.dest != Dest::Body || stop_)
            return;
        flushBytes();
        flushText();
        startPendingParagraphs();
        // The finished paragraph takes the alignment in force at its \par.
        applyAlignment();
        ++pendingParagraphs_;
    }

    void finish()
    {
        flushBytes();
        flushText();
        // With no paragraph pending, the last block is still open and takes the final alignment; a
        // pending one is never started.
        if (pendingParagraphs_ == 0)
            applyAlignment();
        // Closing the edit block makes the whole reading one change for the document's views.
        cursor_.endEditBlock();
    }

    QByteArrayView in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;

    GroupState st_;
    std::vector<GroupState> stack_;
    int overflow_ = 0;     // open groups beyond MaxGroupDepth
    int skipFallback_ = 0; // fallback characters still to drop after \uN

    // Code page for fonts without a known charset until \ansicpg sets another.
    int ansiCodePage_ = 1251;
    // -1 until \deff; props whose font is -1 find no table entry, so they use the document's code
    // page and no family.
    int deff_ = -1;
    // Keyed by \f number.
    QHash<int, FontEntry> fonts_;
    int fontNum_ = -1;
    int fontCharset_ = -1;
    // Raw name bytes of the entry being read.
    QByteArray fontName_;
    // Indexed by \cf number; invalid entries mean automatic.
    QVector<QColor> colours_;
    QColor colour_;
    bool colourSet_ = false;

    QByteArray bytes_; // code page bytes not yet decoded
    // Formatting of bytes_; meaningful only while bytes_ is not empty.
    CharProps bytesProps_;
    QString text_;     // decoded text not yet inserted
    // Formatting of text_ and of the last text inserted; takeProps compares new text against it.
    CharProps textProps_;
    // Paragraph ends seen but not yet inserted as blocks.
    int pendingParagraphs_ = 0;

    static constexpr qsizetype kBytesSlice = 64 * 1024;
    ReadLimits limits_;
    bool plain_ = false;
    bool cut_ = false;
    bool stop_ = false;        // a limit was reached: nothing more is read
    qsizetype docChars_ = 0;   // characters of text in the document
    qsizetype paraChars_ = 0;  // of them in the last paragraph
    int blocks_ = 1;           // paragraphs in the document
    int runs_ = 0;             // changes of formatting between runs of text
};

// ---------------------------------------------------------------------------------
// Writer

struct RunProps {
    // An index into families_; 0 is the document's default family.
    int font = 0;
    int halfPoints = 24;
    int colour = 0;
    bool bold = false, italic = false, underline = false, strike = false;

    bool operator==(const RunProps &) const = default;
};

// Builds the body while walking the document, then puts in front of it a header with the font and
// colour tables the body filled.
class Writer {
public:
    explicit Writer(const QTextDocument &doc) : doc_(doc)
    {
        const QFont df = doc.defaultFont();
        defaultFamily_ = df.family();
        defaultHalfPoints_ = halfPointsOf(df.pointSizeF(), df.pixelSize());
        // The default family is registered first, so it is \f0, matching the \deff0 in the header.
        fontIndex(defaultFamily_);
    }

    QByteArray run()
    {
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
            block(b);
        // Every font is declared with charset 204, which the reader here maps to 1251, the code
        // page escapeText writes its escaped bytes in.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl";
        for (int i = 0; i < families_.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
            escapeText(families_[i], out);
            out += ";}";
        }
        out += "}\r\n";
        if (!colours_.isEmpty()) {
            // The leading ';' is the automatic entry 0, so the first colour is \cf1, as
            // colourIndex numbers them.
            out += "{\\colortbl ;";
            for (const QColor &c : std::as_const(colours_))
                out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                       QByteArray::number(c.blue()) + ';';
            out += "}\r\n";
        }
        out += "\\viewkind4\\uc1";
        out += body_;
        out += "}\r\n";
        return out;
    }

private:
    static int halfPointsOf(qreal points, int pixels)
    {
        // Example: 10.5 points gives 21; 16 pixels gives 16 * 72 / 96 * 2 = 24; with neither size
        // it is 24, 12 points.
        if (points > 0)
            return qBound(2, qRound(points * 2), 3276);
        if (pixels > 0)
            return qBound(2, qRound(pixels * 72.0 / 96.0 * 2), 3276);
        return 24;
    }

    int fontIndex(const QString &family)
    {
        const int i = families_.indexOf(family);
        if (i >= 0)
            return i;
        families_ << family;
        return int(families_.size() - 1);
    }

    int colourIndex(const QColor &c)
    {
        const QColor rgb = c.toRgb();
        // Colours are compared by rgb(), which leaves out alpha; the returned index counts from 1.
        for (int i = 0; i < colours_.size(); ++i)
            if (colours_[i].rgb() == rgb.rgb())
                return i + 1;
        colours_.append(rgb);
        return int(colours_.size());
    }

    RunProps propsOf(const QTextCharFormat &f)
    {
        RunProps p;
        const QStringList families = f.fontFamilies().toStringList();
        // A format without a family, or with an empty first one, uses the document's default font.
        p.font = fontIndex(families.isEmpty() || families.first().isEmpty() ? defaultFamily_ : families.first());
        // Formats without a size of their own take the document's default size.
        p.halfPoints = f.hasProperty(QTextFormat::FontPointSize) || f.hasProperty(QTextFormat::FontPixelSize)
                           ? halfPointsOf(f.fontPointSize(), f.intProperty(QTextFormat::FontPixelSize))
                           : defaultHalfPoints_;
        // Weights from DemiBold up are written as bold.
        p.bold = f.fontWeight() >= QFont::DemiBold;
        p.italic = f.fontItalic();
        p.underline = f.fontUnderline();
        p.strike = f.fontStrikeOut();
        // Only an explicit brush writes \cf; without one the text keeps the automatic colour.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p.colour = colourIndex(f.foreground().color());
        return p;
    }

    void setProps(const RunProps &p)
    {
        // Unchanged props write nothing, so neighbouring fragments in one format share their
        // formatting words.
        if (current_ && *current_ == p)
            return;
        // \plain resets everything first, so each change writes the full formatting, not a
        // difference.
        body_ += "\\plain\\f" + QByteArray::number(p.font) + "\\fs" + QByteArray::number(p.halfPoints);
        if (p.colour)
            body_ += "\\cf" + QByteArray::number(p.colour);
        if (p.bold)
            body_ += "\\b";
        if (p.italic)
            body_ += "\\i";
        if (p.underline)
            body_ += "\\ul";
        if (p.strike)
            body_ += "\\strike";
        // The blank ends the last control word, so the text after it is not read as part of the
        // word.
        body_ += ' ';
        current_ = p;
    }

    void block(const QTextBlock &b)
    {
        body_ += "\\pard";
        // Left alignment writes nothing: \pard already resets to it.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            body_ += "\\qc";
        else if (a & Qt::AlignRight)
            body_ += "\\qr";
        else if (a & Qt::AlignJustify)
            body_ += "\\qj";
        body_ += ' ';
        bool any = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.length() == 0)
                continue;
            setProps(propsOf(frag.charFormat()));
            escapeText(frag.text(), body_);
            any = true;
        }
        if (!any) // an empty paragraph keeps its own size
            setProps(propsOf(b.charFormat()));
        // Every block, the last one too, ends with \par.
        body_ += "\\par\r\n";
    }

    static void escapeText(const QString &text, QByteArray &out)
    {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == u'\t') {
                out += "\\tab ";
            } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator || u == u'\n') {
                // Line and paragraph separators and line feeds inside a block become \line, so one
                // block stays one paragraph.
                out += "\\line ";
            } else if (u == 0x00A0) {
                out += "\\~";
            } else if (u >= 0x20 && u < 0x7f) {
                // Printable ASCII is written as it is.
                out += char(u);
            } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
                // control characters and embedded objects carry no text
            } else if (const auto b = xr::platform::encode(QStringView(&ch, 1), CodePage::Win1251)) {
                // Characters that 1251 can encode become \'hh escapes: a byte 0xE0 is written
                // \'e0.
                static const char hex[] = "0123456789abcdef";
                const uchar v = uchar(b->at(0));
                out += "\\'";
                out += hex[v >> 4];
                out += hex[v & 15];
            } else {
                out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
            }
        }
    }

    const QTextDocument &doc_;
    QString defaultFamily_;
    int defaultHalfPoints_ = 24;
    QStringList families_;
    QVector<QColor> colours_;
    QByteArray body_;
    std::optional<RunProps> current_;
};

} // namespace

namespace {

// Reads into `doc` with an empty undo history, as a loaded document starts.
template <class Read> bool readInto(QTextDocument &doc, Read read)
{
    // The document is cleared first; undo is off during the reading, so the insertions leave no
    // undo steps, and its former setting is restored afterwards.
    doc.clear();
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    const bool cut = read();
    doc.setUndoRedoEnabled(undo);
    return cut;
}

// The reader sees at most the first MaxInputBytes bytes.
QByteArrayView bounded(const QByteArray &in) { return {in.constData(), qMin<qint64>(in.size(), MaxInputBytes)}; }

} // namespace

// Reads with default ReadLimits and reports only whether the input was RTF.
bool ReadRtf(const QByteArray &rtf, QTextDocument &doc) { return ReadRtf(rtf, doc, ReadLimits()).rtf; }

ReadResult ReadRtf(const QByteArray &rtf, QTextDocument &doc, const ReadLimits &limits)
{
    // Input that does not start with {\rtf leaves an empty document and a value-initialised
    // result.
    if (!rtf.startsWith("{\\rtf")) {
        doc.clear();
        return {};
    }
    // Pairs true (the input was RTF) with whether a limit cut the reading.
    return {true, readInto(doc, [&] {
                Reader r(bounded(rtf), doc, limits);
                r.run();
                return r.cut();
            })};
}

// Returns whether a limit cut the text; the input is not checked for any header.
bool ReadPlainText(const QByteArray &text, CodePage codePage, QTextDocument &doc, const ReadLimits &limits)
{
    return readInto(doc, [&] {
        Reader r(bounded(text), doc, limits);
        r.runPlain(codePage);
        return r.cut();
    });
}

QByteArray WriteRtf(const QTextDocument &doc)
{
    // A fresh Writer for each call, since its tables and body only grow.
    return Writer(doc).run();
}

} // namespace xr::rtf
