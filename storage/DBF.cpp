// TDBF: dBase table file, one record at a time, values as text.
#include "DBF.h"
#include "Gvar.h"

#include "CodePage.h"
#include "Files.h"
#include "Paths.h"
#include "Regional.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

using xr::platform::CodePage;

namespace {

constexpr int kBufferSize = 4000;              // the record buffer
constexpr int kMaxFields = 2046;               // 32 * (fields + 1) + 1 must fit the 16-bit header length
constexpr int64_t kWindowBytes = 128 * 1024;   // read-ahead while walking the records
constexpr uint8_t kDosCyrillic = 0x26;         // language byte of tables in code page 866
constexpr int64_t kCountOffset = 4;            // the header's record count, 4 bytes

// Messages
const QString msgTableNameOpen = QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт");
const QString msgTableNameType = QStringLiteral("TableName: Недопустимый тип файла");
const QString msgExclusiveOpen = QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт");
const QString msgDefsOpen = QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей");
const QString msgDefsSize = QStringLiteral("AddFieldDefs: Недопустимый размер поля");
const QString msgDefsPrecision = QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision");
const QString msgDefsName = QStringLiteral("AddFieldDefs: Недопустимое имя поля");
const QString msgCreateOpen = QStringLiteral("CreateTable: Необходимо закрыть открытый файл");
const QString msgCreateName = QStringLiteral("CreateTable: Необходимо указать имя файла");
const QString msgCreateNoDefs = QStringLiteral("CreateTable: Не заданы описания полей");
const QString msgCreateEof = QStringLiteral("CreateTable: Ошибка записи EOF");
const QString msgWriteHeader = QStringLiteral("WriteHeader: Ошибка сохранения заголовка файла");
const QString msgOpenOpen = QStringLiteral("Open: Необходимо закрыть открытый файл");
const QString msgOpenMissing = QStringLiteral("Open: Не найден файл ");
const QString msgReadHeader = QStringLiteral("ReadHeader: Ошибка чтения заголовка файла");
const QString msgReadRecord = QStringLiteral("ReadRecord: Ошибка чтения записи");
const QString msgWriteRecord = QStringLiteral("WriteRecord: Ошибка сохранения записи");
const QString msgDateValue = QStringLiteral("SetDbfDate: Неверное значение даты");
const QString msgDateWrite = QStringLiteral("SetDbfDate: Ошибка записи в заголовок файла");
const QString msgAppend = QStringLiteral("Append: Ошибка сохранения записи");
const QString msgCloseNotOpen = QStringLiteral("Close: Файл не открыт");
const QString msgNoRecords = QStringLiteral(": В файле нет записей");
const QString msgGoToNumber = QStringLiteral("GoToRecord: Неверный номер записи");

QString fileInUseMessage(const QString &tableName)
{
    return QStringLiteral("Файл ") + xr::platform::fileNameOf(tableName) +
           QStringLiteral(" невозможно открыть в монопольном") + QChar(13) +
           QStringLiteral("режиме, т.к. он уже используется другой программой");
}

// Bytes of a field into out, reusing out's storage. ASCII, the bulk of most tables,
// is the same in both code pages and is widened sixteen bytes at a time.
inline void decodeInto(const char *p, int n, CodePage cp, QString &out)
{
    out.resize(n);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(p);
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    if (i + 8 <= n) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src + i));
        if (_mm_movemask_epi8(bytes) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(bytes, zero));
            i += 8;
        }
    }
#endif
    const char16_t *table = xr::platform::byteTable(cp);
    for (; i < n; ++i)
        dst[i] = table[src[i]];
}

// The regional decimal separator. The platform reads it from XR_DECIMAL_SEPARATOR
// on every call (so it can be changed while the program runs); that costs more than
// reading a field, so the answer is kept for the variable's value it was read for.
QChar regionalDecimalSeparator()
{
    struct Cache {
        bool valid = false;
        bool set = false;
        std::string value;
        QChar separator;
    };
    static thread_local Cache cache;
    const char *env = std::getenv("XR_DECIMAL_SEPARATOR");
    if (cache.valid && cache.set == (env != nullptr) && (!env || cache.value == env))
        return cache.separator;
    cache.separator = xr::platform::decimalSeparator();
    cache.set = env != nullptr;
    cache.value = env ? env : "";
    cache.valid = true;
    return cache.separator;
}

inline uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

qsizetype codePointCount(QStringView s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!(s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()))
            ++n;
    return n;
}

// One or two characters of a date part: blanks in front, then decimal digits.
std::optional<int> datePart(QStringView s)
{
    while (!s.isEmpty() && s.front() == u' ')
        s = s.mid(1);
    const auto v = DigitsValue(s);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// "05.12.06" -> "20061205"; nullopt when it is no existing date.
std::optional<QByteArray> storedDate(QStringView v)
{
    if (v.size() != 8)
        return std::nullopt;
    const auto day = datePart(v.mid(0, 2));
    const auto month = datePart(v.mid(3, 2));
    const auto yy = datePart(v.mid(6, 2));
    if (!day || !month || !yy)
        return std::nullopt;
    const int year = *yy <= 50 ? 2000 + *yy : 1900 + *yy;
    if (!QDate::isValid(year, *month, *day))
        return std::nullopt;
    char out[16];
    std::snprintf(out, sizeof out, "%04d%02d%02d", year, *month, *day);
    return QByteArray(out, 8);
}

// The number as stored: fixed point, "." as the decimal point, the given decimals.
std::optional<QByteArray> storedNumber(QStringView v, int decimals)
{
    QString text = v.toString();
    const QChar sep = regionalDecimalSeparator();
    if (sep == u',') {
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0)
            text[dot] = u',';
    }
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).unicode() <= 0x20)
        ++lead;
    text.remove(0, lead);
    const auto number = xr::platform::strToFloat(text);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    QByteArray out = QByteArray::number(*number, 'f', decimals);
    // A value that rounds to zero is stored without a minus sign.
    if (out.startsWith('-') && out.count('0') + out.count('.') == out.size() - 1)
        out.remove(0, 1);
    return out;
}

struct FieldLayout {
    int offset = 0; // in the record, after the flag byte
    int width = 0;
    char type = 'C';
    int decimals = 0;
    CodePage cp = CodePage::Win1251;
};

using Descriptor = std::array<uint8_t, 32>;

// The lock on the header's record count: appenders of this program hold it exclusively
// from reading the count until the count that publishes their record is written;
// readers share it while they read the header.
class CountLock {
public:
    CountLock(xr::platform::SharedFile &file, bool exclusive)
        : file_(file), held_(file.lockRange(kCountOffset, 4, exclusive))
    {
    }
    ~CountLock()
    {
        if (held_)
            file_.unlockRange(kCountOffset, 4);
    }
    CountLock(const CountLock &) = delete;
    CountLock &operator=(const CountLock &) = delete;
    bool held() const { return held_; }

private:
    xr::platform::SharedFile &file_;
    bool held_;
};

} // namespace

struct TDBF::Impl {
    enum class Walk { Direct, Forward, Backward };

    QString tableName;
    bool exclusive = false;
    bool active = false;
    bool modified = false;
    // Append reserves the new record in the buffer only; it reaches the file, finished,
    // when it is published (Post, a move, Close).
    bool appendPending = false;
    int recNoBeforeAppend = 0; // the current record Cancel returns to
    int recNo = 0;
    int fieldCount = 0;
    int recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::array<uint8_t, 32> header{};
    std::vector<Descriptor> descriptors;
    std::vector<FieldLayout> fields;
    std::array<char, kBufferSize> buffer{};
    xr::platform::SharedFile file;

    // Read-ahead window of whole records, used while walking with First/Next/Last/Prior.
    // Dropped on every write by this instance; records that another process adds are
    // seen after the next Open anyway.
    std::unique_ptr<char[]> window;
    int64_t windowCapacity = 0;
    int windowFirst = 0;
    int windowCount = 0;

    bool isOpen() const { return active && file.isOpen(); }
    // Open with a header that passed ReadHeader (a refused file stays open but unusable).
    bool hasHeader() const { return isOpen() && headerLength > 0 && recordLength > 0; }
    int64_t recordOffset(int n) const { return int64_t(headerLength) + int64_t(n - 1) * recordLength; }
    void dropWindow() { windowCount = 0; }
    void blankBuffer() { std::memset(buffer.data(), ' ', size_t(recordLength)); }

    // The records the file holds now: the header's count, held to the records that are
    // there in full; and the file's size. Call under the count lock.
    bool countOnDisk(int64_t &count, int64_t &size) const
    {
        uint8_t bytes[4];
        size = file.size();
        if (size < headerLength || !file.readAt(kCountOffset, bytes, 4))
            return false;
        count = std::min<int64_t>(le32(bytes), (size - headerLength) / recordLength);
        return true;
    }
    void freeWindow()
    {
        window.reset();
        windowCapacity = 0;
        windowCount = 0;
    }

    void buildLayout()
    {
        fields.clear();
        fields.reserve(descriptors.size());
        const CodePage textCp = header[29] == kDosCyrillic ? CodePage::Dos866 : CodePage::Win1251;
        int offset = 1;
        for (const Descriptor &d : descriptors) {
            FieldLayout f;
            f.offset = offset;
            f.width = d[16];
            f.type = char(d[11]);
            f.decimals = d[17];
            f.cp = f.type == 'C' ? textCp : CodePage::Win1251;
            offset += f.width;
            fields.push_back(f);
        }
    }

    void fillWindow(Walk walk)
    {
        const int per = int(std::max<int64_t>(1, kWindowBytes / recordLength));
        int first, last;
        if (walk == Walk::Backward) {
            last = recNo;
            first = std::max(1, recNo - per + 1);
        } else {
            first = recNo;
            last = int(std::min<int64_t>(recordCount, int64_t(recNo) + per - 1));
        }
        const int64_t bytes = int64_t(last - first + 1) * recordLength;
        if (bytes > windowCapacity) {
            window.reset(new char[size_t(bytes)]);
            windowCapacity = bytes;
        }
        windowCount = 0;
        if (file.readAt(recordOffset(first), window.get(), bytes)) {
            windowFirst = first;
            windowCount = last - first + 1;
        }
    }

    void readCurrent(Walk walk)
    {
        if (!hasHeader() || recNo < 1 || recNo > recordCount)
            throw ED(msgReadRecord);
        if (walk != Walk::Direct) {
            if (recNo < windowFirst || recNo >= windowFirst + windowCount)
                fillWindow(walk);
            if (recNo >= windowFirst && recNo < windowFirst + windowCount) {
                std::memcpy(buffer.data(), window.get() + int64_t(recNo - windowFirst) * recordLength,
                            size_t(recordLength));
                return;
            }
        }
        if (!file.readAt(recordOffset(recNo), buffer.data(), recordLength))
            throw ED(msgReadRecord);
    }
};

TDBF::TDBF(const QString &name) : name_(name), d(std::make_unique<Impl>()) {}

TDBF::~TDBF()
{
    if (d->active) {
        try {
            Close();
        } catch (const ED &) {
        }
    }
}

// ---------------------------------------------------------------- properties

QString TDBF::TableName() const { return d->tableName; }

void TDBF::SetTableName(const QString &path)
{
    if (d->active)
        throw ED(msgTableNameOpen);
    const qsizetype slash = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    const qsizetype dot = path.lastIndexOf(u'.');
    const QStringView ext = dot > slash ? QStringView(path).mid(dot) : QStringView();
    if (ext.compare(u".DBF", Qt::CaseInsensitive) != 0)
        throw ED(msgTableNameType);
    d->tableName = path;
}

bool TDBF::Exclusive() const { return d->exclusive; }

void TDBF::SetExclusive(bool value)
{
    if (d->active)
        throw ED(msgExclusiveOpen);
    d->exclusive = value;
}

bool TDBF::Active() const { return d->active; }
bool TDBF::Modified() const { return d->modified; }
int TDBF::RecNo() const { return d->recNo; }
int TDBF::FieldCount() const { return d->fieldCount; }
int TDBF::RecordCount() const { return d->recordCount; }
bool TDBF::IsEmpty() const { return d->recordCount < 1; }

uint8_t TDBF::VersionByte() const { return d->header[0]; }
QDate TDBF::LastUpdate() const { return QDate(1900 + d->header[1], d->header[2], d->header[3]); }
uint8_t TDBF::LanguageByte() const { return d->header[29]; }
CodePage TDBF::TextCodePage() const { return d->header[29] == kDosCyrillic ? CodePage::Dos866 : CodePage::Win1251; }
uint32_t TDBF::HeaderRecordCount() const { return le32(&d->header[4]); }
int TDBF::HeaderLength() const { return d->headerLength; }
int TDBF::RecordLength() const { return d->recordLength; }

TDbfFieldInfo TDBF::FieldInfo(int fieldNo) const
{
    if (fieldNo < 1 || fieldNo > d->fieldCount)
        throw ED(QStringLiteral("FieldInfo: Неверный номер поля: ") + QString::number(fieldNo));
    const Descriptor &desc = d->descriptors[size_t(fieldNo - 1)];
    int len = 0;
    while (len < 11 && desc[size_t(len)] != 0)
        ++len;
    TDbfFieldInfo info;
    const CodePage cp = d->header[29] == kDosCyrillic ? CodePage::Dos866 : CodePage::Win1251;
    decodeInto(reinterpret_cast<const char *>(desc.data()), len, cp, info.Name);
    info.Type = char(desc[11]);
    info.Width = desc[16];
    info.Decimals = desc[17];
    return info;
}

// ---------------------------------------------------------------- definitions and creation

void TDBF::AddFieldDefs(const QString &FldName, TDbfFieldType FldType, uint8_t FldSize, uint8_t FldPrecision)
{
    if (d->active)
        throw ED(msgDefsOpen);
    Descriptor desc{};
    QString name = FldName.left(10);
    for (QChar &c : name)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 0x20);
    const auto nameBytes = xr::platform::encode(name, CodePage::Win1251);
    if (!nameBytes || nameBytes->size() > 10)
        throw ED(msgDefsName);
    std::memcpy(desc.data(), nameBytes->constData(), size_t(nameBytes->size()));

    static const char letters[] = {'L', 'D', 'F', 'N', 'C'};
    if (FldType < fkLogical || FldType > fkCharacter)
        throw ED(msgDefsSize);
    desc[11] = uint8_t(letters[FldType]);

    if (FldSize == 0)
        throw ED(msgDefsSize);
    const int width = FldType == fkLogical ? 1 : FldType == fkDate ? 8 : FldSize;
    if (FldType == fkFloat || FldType == fkNumeric) {
        if (FldPrecision > 0 && int(FldPrecision) > int(FldSize) - 2)
            throw ED(msgDefsPrecision);
        desc[17] = FldPrecision;
    }
    desc[16] = uint8_t(width);

    // The record must fit the record buffer and the header its 16-bit length.
    int recordLength = 1 + width;
    for (const Descriptor &other : d->descriptors)
        recordLength += other[16];
    if (recordLength > kBufferSize || int(d->descriptors.size()) + 1 > kMaxFields)
        throw ED(msgDefsSize);

    d->descriptors.push_back(desc);
}

void TDBF::CreateTable()
{
    if (d->active)
        throw ED(msgCreateOpen);
    if (d->tableName.isEmpty())
        throw ED(msgCreateName);
    if (d->descriptors.empty())
        throw ED(msgCreateNoDefs);

    const QString host = xr::platform::hostPath(d->tableName);
    if (QFileInfo::exists(host)) {
        // A file that another program holds open is not pulled away from under it.
        xr::platform::SharedFile probe;
        if (!probe.open(host, true))
            throw EFCreateError(QStringLiteral("Невозможно создать файл ") + d->tableName + QStringLiteral(": ") +
                                probe.error());
        probe.close();
        QFile::remove(host);
    }
    if (!d->file.create(host, d->exclusive))
        throw EFCreateError(QStringLiteral("Невозможно создать файл ") + d->tableName +
                            QStringLiteral(": ") + d->file.error());

    d->active = true;
    d->modified = false;
    d->dropWindow();
    const int n = int(d->descriptors.size());
    int recordLength = 1;
    for (const Descriptor &desc : d->descriptors)
        recordLength += desc[16];
    d->header.fill(0);
    d->header[0] = 3;
    d->headerLength = 32 * (n + 1) + 1;
    d->recordLength = recordLength;
    put16(&d->header[8], uint32_t(d->headerLength));
    put16(&d->header[10], uint32_t(recordLength));
    d->fieldCount = n;
    d->recordCount = 0;
    d->recNo = 0;
    d->buildLayout();

    WriteHeader();
    const char eof = 0x1A;
    if (!d->file.writeAt(d->headerLength, &eof, 1))
        throw ED(msgCreateEof);
    Reopen();
}

void TDBF::WriteHeader()
{
    if (!d->hasHeader() || d->descriptors.empty())
        throw ED(msgWriteHeader);
    const QDate today = QDate::currentDate();
    if (today.year() >= 1900 && today.year() <= 2155) {
        d->header[1] = uint8_t(today.year() - 1900);
        d->header[2] = uint8_t(today.month());
        d->header[3] = uint8_t(today.day());
    }
    QByteArray out;
    out.reserve(32 * qsizetype(d->descriptors.size() + 1) + 1);
    out.append(reinterpret_cast<const char *>(d->header.data()), 32);
    for (const Descriptor &desc : d->descriptors)
        out.append(reinterpret_cast<const char *>(desc.data()), 32);
    out.append(char(0x0D));
    if (!d->file.writeAt(0, out.constData(), out.size()))
        throw ED(msgWriteHeader);
}

// ---------------------------------------------------------------- open and close

void TDBF::Open()
{
    if (d->active)
        throw ED(msgOpenOpen);
    const QString host = xr::platform::hostPath(d->tableName);
    if (d->tableName.isEmpty() || !QFileInfo(host).isFile())
        throw ED(msgOpenMissing + d->tableName);
    if (!d->file.open(host, d->exclusive))
        throw ED(fileInUseMessage(d->tableName));
    d->active = true;
    d->modified = false;
    ReadHeader();
    if (d->recNo == 1)
        ReadRecord();
}

void TDBF::ReadHeader()
{
    // Whatever happens, nothing of a previous header stays in effect.
    d->descriptors.clear();
    d->fields.clear();
    d->fieldCount = 0;
    d->recordCount = 0;
    d->recNo = 0;
    d->headerLength = 0;
    d->recordLength = 0;
    d->header.fill(0);
    d->dropWindow();
    if (!d->isOpen())
        throw ED(msgReadHeader);

    int64_t size;
    uint8_t h[32];
    {
        // Without the lock (a file system that has none) the header is read all the same:
        // appenders write the count last, so any count read covers finished records.
        CountLock lock(d->file, false);
        size = d->file.size();
        if (size < 32 || !d->file.readAt(0, h, 32))
            throw ED(msgReadHeader);
    }
    const int headerLength = le16(h + 8);
    const int recordLength = le16(h + 10);
    const uint32_t storedCount = le32(h + 4);
    if (headerLength < 33 || headerLength > size || recordLength < 2 || recordLength > kBufferSize)
        throw ED(msgReadHeader);

    // Descriptors: (header length div 32) - 1 of them at most; a 0x0D in the first
    // byte of a descriptor slot ends the list early (headers with extra room after it).
    const int maxFields = headerLength / 32 - 1;
    std::vector<uint8_t> area(size_t(maxFields) * 32);
    if (!d->file.readAt(32, area.data(), int64_t(area.size())))
        throw ED(msgReadHeader);
    int n = 0;
    while (n < maxFields && area[size_t(n) * 32] != 0x0D)
        ++n;
    if (n < 1 || headerLength < 32 * (n + 1) + 1)
        throw ED(msgReadHeader);
    std::vector<Descriptor> descriptors(static_cast<size_t>(n));
    int widths = 0;
    for (int i = 0; i < n; ++i) {
        std::memcpy(descriptors[size_t(i)].data(), area.data() + size_t(i) * 32, 32);
        const int width = descriptors[size_t(i)][16];
        if (width < 1)
            throw ED(msgReadHeader);
        widths += width;
    }
    if (widths + 1 != recordLength)
        throw ED(msgReadHeader);

    std::memcpy(d->header.data(), h, 32);
    d->descriptors = std::move(descriptors);
    d->headerLength = headerLength;
    d->recordLength = recordLength;
    d->fieldCount = n;
    d->buildLayout();
    // A count beyond the end of the file (a damaged or cut file) is held to the
    // records that are there in full; the file itself is left as it is.
    const int64_t complete = (size - headerLength) / recordLength;
    d->recordCount = int(std::min<int64_t>({int64_t(storedCount), complete, int64_t(INT_MAX)}));
    d->recNo = d->recordCount > 0 ? 1 : 0;
}

void TDBF::Close()
{
    if (!d->active)
        throw ED(msgCloseNotOpen);
    // A record appended and not posted is still added, as Append made it: blank, since
    // a change not posted is dropped here as for any other record.
    std::optional<ED> failed;
    if (d->appendPending) {
        d->blankBuffer();
        try {
            PublishAppend();
        } catch (const ED &e) {
            failed = e;
        }
    }
    d->file.close();
    d->header.fill(0);
    d->descriptors.clear();
    d->fields.clear();
    d->active = false;
    d->modified = false;
    d->recNo = 0;
    d->fieldCount = 0;
    d->recordCount = 0;
    d->headerLength = 0;
    d->recordLength = 0;
    d->freeWindow();
    if (failed)
        throw *failed;
}

void TDBF::Reopen()
{
    if (d->active)
        Close();
    Open();
}

// ---------------------------------------------------------------- records

void TDBF::ReadRecord()
{
    if (d->appendPending) { // not in the file yet: as Append made it
        d->blankBuffer();
        d->modified = false;
        return;
    }
    d->readCurrent(Impl::Walk::Direct);
}

void TDBF::WriteRecord()
{
    if (d->appendPending) {
        PublishAppend();
        return;
    }
    if (!d->hasHeader() || d->recNo < 1 || d->recNo > d->recordCount)
        throw ED(msgWriteRecord);
    try {
        SetDbfDate(QDate::currentDate());
    } catch (const ED &) {
        throw ED(msgWriteRecord);
    }
    d->dropWindow();
    if (!d->file.writeAt(d->recordOffset(d->recNo), d->buffer.data(), d->recordLength))
        throw ED(msgWriteRecord);
    d->modified = false;
}

void TDBF::SetDbfDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1900 || date.year() > 2155)
        throw ED(msgDateValue);
    d->header[1] = uint8_t(date.year() - 1900);
    d->header[2] = uint8_t(date.month());
    d->header[3] = uint8_t(date.day());
    if (!d->hasHeader() || !d->file.writeAt(1, &d->header[1], 3))
        throw ED(msgDateWrite);
}

void TDBF::Post()
{
    if (d->recordCount > 0)
        WriteRecord();
}

void TDBF::Append()
{
    if (!d->hasHeader())
        throw ED(msgAppend);
    try {
        WritePending(); // the record before it, or the one appended before it
    } catch (const ED &) {
        throw ED(msgAppend);
    }
    // Another process may have appended since Open: the new record is numbered after
    // theirs. Its place is fixed only when it is published.
    int64_t onDisk = 0, size = 0;
    {
        CountLock lock(d->file, false);
        if (!d->countOnDisk(onDisk, size))
            throw ED(msgAppend);
    }
    const int64_t base = std::max<int64_t>(d->recordCount, onDisk);
    if (base >= INT_MAX)
        throw ED(msgAppend);
    d->recNoBeforeAppend = d->recNo;
    d->dropWindow();
    d->recordCount = int(base) + 1;
    d->recNo = d->recordCount;
    d->blankBuffer();
    d->modified = false;
    d->appendPending = true;
}

// Writes the reserved record at the end of the table as it stands now. Under the
// exclusive count lock: the finished record goes after the records counted there, the
// end mark after it where nothing stands yet, and last the count bytes alone, which
// make the record visible to readers. On failure the file is put back as it was and
// the reservation is dropped.
void TDBF::PublishAppend()
{
    CountLock lock(d->file, true);
    int64_t onDisk = 0, size = 0;
    if (!lock.held() || !d->countOnDisk(onDisk, size) || onDisk >= INT_MAX)
        FailAppend();
    const int newCount = int(onDisk) + 1;
    const int64_t at = d->recordOffset(newCount);
    const int64_t length = d->recordLength;

    d->dropWindow();
    d->buffer[0] = ' ';
    std::vector<char> out(d->buffer.data(), d->buffer.data() + length);
    if (size <= at + length)
        out.push_back(0x1A);
    // What the record covers of the file (the end mark, a cut record) is put back if
    // it cannot be published, e.g. on a full disk.
    std::vector<char> covered(size_t(std::clamp<int64_t>(size - at, 0, int64_t(out.size()))));
    if (!covered.empty() && !d->file.readAt(at, covered.data(), int64_t(covered.size())))
        FailAppend();
    const auto putBack = [&] {
        if (!covered.empty())
            d->file.writeAt(at, covered.data(), int64_t(covered.size()));
    };
    uint8_t count[4];
    put32(count, uint32_t(newCount));
    bool written = d->file.writeAt(at, out.data(), int64_t(out.size()));
    if (written) {
        try {
            SetDbfDate(QDate::currentDate());
        } catch (const ED &) {
            written = false;
        }
    }
    if (!written || !d->file.writeAt(kCountOffset, count, 4)) {
        putBack();
        FailAppend();
    }
    std::memcpy(&d->header[kCountOffset], count, 4);
    d->appendPending = false;
    d->modified = false;
    d->recordCount = newCount;
    d->recNo = newCount;
}

// Forgets the reserved record after a failure and raises Append's error: the count and
// the current record are those before it.
void TDBF::FailAppend()
{
    d->appendPending = false;
    d->modified = false;
    d->recordCount -= 1;
    d->recNo = d->recordCount;
    try {
        if (d->recNo >= 1)
            d->readCurrent(Impl::Walk::Direct);
    } catch (const ED &) {
    }
    throw ED(msgAppend);
}

void TDBF::Cancel()
{
    if (!d->active)
        return;
    if (d->appendPending) {
        d->appendPending = false;
        d->recordCount -= 1;
        d->recNo = std::clamp(d->recNoBeforeAppend, d->recordCount > 0 ? 1 : 0, d->recordCount);
    } else if (!d->modified) {
        return;
    }
    d->modified = false;
    // The buffer holds what was dropped: the current record is read back, so that a
    // Post after Cancel cannot write it.
    if (d->recNo >= 1)
        d->readCurrent(Impl::Walk::Direct);
    else if (d->hasHeader())
        d->blankBuffer();
}

// ---------------------------------------------------------------- navigation

namespace {
[[noreturn]] void noRecords(const char *operation)
{
    throw ED(QLatin1String(operation) + msgNoRecords);
}
} // namespace

// Publishes a reserved record or writes a pending change before moving; a change made
// while there is no record has nowhere to go and is dropped.
void TDBF::WritePending()
{
    if (d->appendPending) {
        PublishAppend();
        return;
    }
    if (!d->modified)
        return;
    if (d->recNo >= 1)
        WriteRecord();
    else
        d->modified = false;
}

void TDBF::First()
{
    if (d->recordCount < 1)
        noRecords("First");
    WritePending();
    d->recNo = 1;
    d->readCurrent(Impl::Walk::Forward);
}

void TDBF::Last()
{
    if (d->recordCount < 1)
        noRecords("Last");
    WritePending();
    d->recNo = d->recordCount;
    d->readCurrent(Impl::Walk::Backward);
}

void TDBF::Next()
{
    if (d->recordCount < 1)
        noRecords("Next");
    if (d->recNo >= d->recordCount)
        return;
    WritePending();
    d->recNo += 1;
    d->readCurrent(Impl::Walk::Forward);
}

void TDBF::Prior()
{
    if (d->recordCount < 1)
        noRecords("Prior");
    if (d->recNo <= 1)
        return;
    WritePending();
    d->recNo -= 1;
    d->readCurrent(Impl::Walk::Backward);
}

void TDBF::GoToRecord(int recNo)
{
    if (d->recordCount < 1)
        noRecords("GoToRecord");
    if (recNo < 1 || recNo > d->recordCount)
        throw ED(msgGoToNumber);
    WritePending();
    d->recNo = recNo;
    d->readCurrent(Impl::Walk::Direct);
}

// ---------------------------------------------------------------- field values

QByteArrayView TDBF::GetFieldBytes(int fieldNo) const
{
    if (fieldNo < 1 || fieldNo > d->fieldCount)
        throw ED(QStringLiteral("GetFieldData: Неверный номер поля: ") + QString::number(fieldNo));
    const FieldLayout &f = d->fields[size_t(fieldNo - 1)];
    const char *p = d->buffer.data() + f.offset;
    int n = f.width;
    // Text fields are mostly padding: strip the blanks at the end eight at a time.
    static constexpr uint64_t kEightBlanks = 0x2020202020202020ULL;
    for (uint64_t word; n >= 8 && (std::memcpy(&word, p + n - 8, 8), word == kEightBlanks);)
        n -= 8;
    while (n > 0 && p[n - 1] == ' ')
        --n;
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    return QByteArrayView(p, n);
}

xr::platform::CodePage TDBF::FieldCodePage(int fieldNo) const
{
    if (fieldNo < 1 || fieldNo > d->fieldCount)
        throw ED(QStringLiteral("GetFieldData: Неверный номер поля: ") + QString::number(fieldNo));
    return d->fields[size_t(fieldNo - 1)].cp;
}

void TDBF::GetFieldData(int fieldNo, QString &value) const
{
    const QByteArrayView bytes = GetFieldBytes(fieldNo);
    const FieldLayout &f = d->fields[size_t(fieldNo - 1)];
    const char *p = bytes.data();
    const int n = int(bytes.size());

    switch (f.type) {
    case 'D': {
        if (n == 0) {
            value.resize(0);
            return;
        }
        // yyyymmdd -> dd.mm.yy (characters 7-8, 5-6, 3-4; missing ones stay out)
        char out[16]; // room for the 16-byte loads of decodeInto
        int len = 0;
        auto take = [&](int from) {
            for (int i = from; i < from + 2 && i < n; ++i)
                out[len++] = p[i];
        };
        take(6);
        out[len++] = '.';
        take(4);
        out[len++] = '.';
        take(2);
        decodeInto(out, len, f.cp, value);
        return;
    }
    case 'L': {
        if (n == 0) {
            value.resize(0);
            return;
        }
        switch (p[0]) {
        case 'F': case 'N': case 'f': case 'n':
            value = QStringLiteral("False");
            return;
        case 'T': case 'Y': case 't': case 'y':
            value = QStringLiteral("True");
            return;
        default:
            value = QStringLiteral(" ");
            return;
        }
    }
    case 'N':
    case 'F': {
        decodeInto(p, n, f.cp, value);
        const void *dot = std::memchr(p, '.', size_t(n));
        if (dot)
            value[static_cast<const char *>(dot) - p] = regionalDecimalSeparator();
        return;
    }
    default:
        decodeInto(p, n, f.cp, value);
        return;
    }
}

QString TDBF::GetFieldData(int fieldNo) const
{
    QString value;
    GetFieldData(fieldNo, value);
    return value;
}

void TDBF::SetFieldData(int fieldNo, const QString &value)
{
    if (fieldNo < 1 || fieldNo > d->fieldCount)
        throw ED(QStringLiteral("SetFieldData: Неверный номер поля: ") + QString::number(fieldNo));
    const FieldLayout &f = d->fields[size_t(fieldNo - 1)];
    const QString where = QStringLiteral("Ряд: ") + QString::number(d->recNo) + QStringLiteral(", Поле: ") +
                          QString::number(fieldNo);
    const auto sizeError = [&] {
        return ED(QStringLiteral("SetFieldData: Недопустимый размер данных") + QChar(13) + where);
    };
    const auto dataError = [&] { return ED(QStringLiteral("SetFieldData: Ошибка данных - ") + where); };

    qsizetype len = value.size();
    while (len > 0 && value.at(len - 1).unicode() <= 0x20)
        --len;
    const QStringView v(value.constData(), len);
    const qsizetype limit = f.type == 'L' ? 5 : f.width;
    if (codePointCount(v) > limit)
        throw sizeError();

    QByteArray stored;
    if (!v.isEmpty()) {
        switch (f.type) {
        case 'D': {
            const auto date = storedDate(v);
            if (!date)
                throw dataError();
            stored = *date;
            break;
        }
        case 'N':
        case 'F': {
            const auto number = storedNumber(v, f.decimals);
            if (!number)
                throw dataError();
            stored = *number;
            break;
        }
        case 'L': {
            const QString upper = v.toString().toUpper();
            if (upper == u"TRUE" || upper == u"YES")
                stored = "T";
            else if (upper == u"FALSE" || upper == u"NO")
                stored = "F";
            else
                stored = " ";
            break;
        }
        default: {
            // Text goes into the table's own code page; a character it cannot hold is refused.
            const auto bytes = xr::platform::encode(v, f.cp);
            if (!bytes)
                throw dataError();
            stored = *bytes;
            break;
        }
        }
    }
    if (stored.size() > f.width)
        throw sizeError();

    char *dst = d->buffer.data() + f.offset;
    const int pad = f.width - int(stored.size());
    if (f.type == 'N' || f.type == 'F' || f.type == 'M') {
        std::memset(dst, ' ', size_t(pad));
        std::memcpy(dst + pad, stored.constData(), size_t(stored.size()));
    } else {
        std::memcpy(dst, stored.constData(), size_t(stored.size()));
        std::memset(dst + stored.size(), ' ', size_t(pad));
    }
    d->modified = true;
}
