#include "TSheetView.h"

#include "Paths.h"
#include "Regional.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCells = TSheetView::MaxRows * TSheetView::MaxCols;

int cellIndex(int row0, int col0) { return row0 * TSheetView::MaxCols + col0; }

// "A".."T": the column captions of a spreadsheet.
QString columnLetters(int col0)
{
    QString s;
    for (int n = col0 + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// A cell value as the sheet shows it: numbers and dates in the regional formats.
QString cellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return xr::platform::floatToStr(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    case FREEXL_CELL_DATE: {
        const QString t = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? xr::platform::dateToStr(d) : t;
    }
    case FREEXL_CELL_DATETIME: {
        const QString t = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
        const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? xr::platform::dateTimeToStr(dt) : t;
    }
    case FREEXL_CELL_TIME: {
        const QString t = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return tm.isValid() ? xr::platform::timeToStr(tm) : t;
    }
    default: return QString();
    }
}

} // namespace

// Texts and fonts of the 5000 x 20 cells. A cell's font is an index into a small table
// of distinct fonts (0: the view's own font), so setting one font on 75,000 cells costs
// one table entry.
class TSheetModel : public QAbstractTableModel {
public:
    struct CellFont {
        QFont font;
        QColor colour;
        bool operator==(const CellFont &o) const { return font == o.font && colour == o.colour; }
    };

    explicit TSheetModel(QObject *parent) : QAbstractTableModel(parent), texts_(kCells), fonts_(kCells, 0) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : TSheetView::MaxRows; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : TSheetView::MaxCols;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int i = cellIndex(index.row(), index.column());
        switch (role) {
        case Qt::DisplayRole: return texts_[i].isEmpty() ? QVariant() : QVariant(texts_[i]);
        case Qt::FontRole: return fonts_[i] ? QVariant(table_[fonts_[i] - 1].font) : QVariant();
        case Qt::ForegroundRole:
            return fonts_[i] && table_[fonts_[i] - 1].colour.isValid() ? QVariant(table_[fonts_[i] - 1].colour)
                                                                       : QVariant();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(columnLetters(section)) : QVariant(section + 1);
    }

    const QString &text(int row0, int col0) const { return texts_[cellIndex(row0, col0)]; }
    std::optional<CellFont> font(int row0, int col0) const
    {
        const quint16 f = fonts_[cellIndex(row0, col0)];
        return f ? std::optional<CellFont>(table_[f - 1]) : std::nullopt;
    }

    void setTexts(QVector<QString> texts)
    {
        beginResetModel();
        texts_ = std::move(texts);
        texts_.resize(kCells);
        endResetModel();
    }

    // Clears (texts and/or fonts of) the 0-based inclusive range, already cut to the sheet.
    void clear(int r1, int c1, int r2, int c2, bool formats)
    {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                texts_[cellIndex(r, c)].clear();
                if (formats)
                    fonts_[cellIndex(r, c)] = 0;
            }
        if (formats && r1 == 0 && c1 == 0 && r2 == TSheetView::MaxRows - 1 && c2 == TSheetView::MaxCols - 1)
            table_.clear();
        changed(r1, c1, r2, c2);
    }

    void setFont(int r1, int c1, int r2, int c2, const CellFont &f)
    {
        qsizetype at = table_.indexOf(f);
        if (at < 0) {
            if (table_.size() >= 0xFFFF)
                return; // a sheet with 65,535 distinct fonts shows the newer ones plainly
            table_.append(f);
            at = table_.size() - 1;
        }
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                fonts_[cellIndex(r, c)] = quint16(at + 1);
        changed(r1, c1, r2, c2);
    }

private:
    void changed(int r1, int c1, int r2, int c2) { emit dataChanged(index(r1, c1), index(r2, c2)); }

    QVector<QString> texts_;
    QVector<quint16> fonts_;
    QVector<CellFont> table_;
};

namespace {

// A 1-based range cut to the sheet, 0-based; false when nothing of it lies on the sheet.
bool clip(int row1, int col1, int row2, int col2, int &r1, int &c1, int &r2, int &c2)
{
    r1 = qMax(1, qMin(row1, row2)) - 1;
    c1 = qMax(1, qMin(col1, col2)) - 1;
    r2 = qMin(TSheetView::MaxRows, qMax(row1, row2)) - 1;
    c2 = qMin(TSheetView::MaxCols, qMax(col1, col2)) - 1;
    return r1 <= r2 && c1 <= c2;
}

} // namespace

TSheetView::TSheetView(QWidget *parent, const char *name, const QString &title)
    : QTableView(parent), model_(new TSheetModel(this))
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(title);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the sheet for the next control; arrows move in it
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

TSheetView::~TSheetView() = default;

void TSheetView::ClearRange(int row1, int col1, int row2, int col2, int kind)
{
    int r1, c1, r2, c2;
    if (clip(row1, col1, row2, col2, r1, c1, r2, c2))
        model_->clear(r1, c1, r2, c2, kind == 1);
}

namespace {

// FreeXL runs in a child process of its own: a crafted workbook that trips the library
// (FreeXL 1.0.6 reads past a buffer on some damaged BIFF5 files) or makes it loop or
// allocate without end costs the child, never the console. The child hands back raw
// cell values through a pipe; it calls nothing of Qt (other threads of the parent may
// have held its locks at the fork).
constexpr int kChildSeconds = 20;                         // a child still at work then is killed
constexpr size_t kMaxTextBytes = 32767;                   // of one cell
constexpr size_t kMaxStreamBytes = size_t(64) << 20;      // of all cells together
constexpr quint32 kEndMark = 0xFFFFFFFFu;

struct RawCell {
    quint32 index; // row * MaxCols + col, 0-based
    quint32 type;
    qint32 intValue;
    double doubleValue;
    quint32 textBytes; // followed by the UTF-8 text
};

bool writeAllFd(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// In the child: the first worksheet's cells as RawCell records, then kEndMark.
[[noreturn]] void childLoad(const char *path, int fd)
{
    const void *h = nullptr;
    unsigned int sheets = 0, rows = 0;
    unsigned short cols = 0;
    if (freexl_open(path, &h) != FREEXL_OK || !h || freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK ||
        sheets == 0 || freexl_select_active_worksheet(h, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        ::_exit(1);
    std::string out;
    const unsigned int lastRow = std::min<unsigned int>(rows, TSheetView::MaxRows);
    const unsigned short lastCol = std::min<unsigned short>(cols, TSheetView::MaxCols);
    for (unsigned int r = 0; r < lastRow; ++r)
        for (unsigned short c = 0; c < lastCol; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                continue;
            RawCell cell{quint32(cellIndex(int(r), c)), quint32(v.type), 0, 0.0, 0};
            const char *text = nullptr;
            if (v.type == FREEXL_CELL_INT)
                cell.intValue = v.value.int_value;
            else if (v.type == FREEXL_CELL_DOUBLE)
                cell.doubleValue = v.value.double_value;
            else if (v.value.text_value)
                text = v.value.text_value;
            if (text)
                cell.textBytes = quint32(strnlen(text, kMaxTextBytes));
            if (out.size() + sizeof cell + cell.textBytes > kMaxStreamBytes)
                continue;
            out.append(reinterpret_cast<const char *>(&cell), sizeof cell);
            if (text)
                out.append(text, cell.textBytes);
        }
    out.append(reinterpret_cast<const char *>(&kEndMark), sizeof kEndMark);
    ::_exit(writeAllFd(fd, out.data(), out.size()) ? 0 : 1);
}

// In the parent: everything the child writes, or nullopt when it failed, took too long
// or wrote too much.
std::optional<QByteArray> runChild(const QByteArray &path)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(kChildSeconds); // a safety net; the parent kills it at the deadline too
        childLoad(path.constData(), fds[1]);
    }
    ::close(fds[1]);
    QByteArray data;
    bool ok = true;
    QDeadlineTimer deadline(kChildSeconds * 1000);
    char buf[64 * 1024];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ok = false; // deadline
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (size_t(data.size()) + size_t(n) > kMaxStreamBytes + sizeof(kEndMark)) {
            ok = false;
            break;
        }
        data.append(buf, n);
    }
    ::close(fds[0]);
    if (!ok)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return data;
}

} // namespace

std::optional<QVector<QString>> TSheetView::LoadCells(const QString &hostPath)
{
    const auto data = runChild(QFile::encodeName(hostPath));
    if (!data || data->size() < qsizetype(sizeof kEndMark))
        return std::nullopt;
    QVector<QString> texts(kCells);
    const char *p = data->constData();
    const char *end = p + data->size() - sizeof kEndMark;
    quint32 mark;
    std::memcpy(&mark, end, sizeof mark);
    if (mark != kEndMark)
        return std::nullopt;
    while (p < end) {
        RawCell cell;
        if (size_t(end - p) < sizeof cell)
            return std::nullopt;
        std::memcpy(&cell, p, sizeof cell);
        p += sizeof cell;
        if (cell.index >= quint32(kCells) || cell.textBytes > size_t(end - p))
            return std::nullopt;
        FreeXL_CellValue v;
        v.type = uchar(cell.type);
        QByteArray text(p, cell.textBytes);
        p += cell.textBytes;
        if (cell.type == FREEXL_CELL_INT)
            v.value.int_value = cell.intValue;
        else if (cell.type == FREEXL_CELL_DOUBLE)
            v.value.double_value = cell.doubleValue;
        else
            v.value.text_value = text.constData();
        texts[int(cell.index)] = cellText(v);
    }
    return texts;
}

bool TSheetView::Read(const QString &winPath, int &fileType)
{
    Q_UNUSED(fileType);
    auto texts = LoadCells(xr::platform::hostPath(winPath));
    model_->setTexts(texts ? std::move(*texts) : QVector<QString>());
    return texts.has_value();
}

void TSheetView::SetActiveCell(int row, int col)
{
    activeRow_ = row;
    activeCol_ = col;
    if (row >= 1 && row <= MaxRows && col >= 1 && col <= MaxCols)
        setCurrentIndex(model_->index(row - 1, col - 1));
}

void TSheetView::SetActiveFont(const QString &name, int size, bool bold, bool italic, bool underline,
                               bool strikeOut, const QColor &colour, bool outline, bool shadow)
{
    Q_UNUSED(outline);
    Q_UNUSED(shadow);
    QFont f(name);
    if (size > 0)
        f.setPointSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    SetRangeFont(activeRow_, activeCol_, activeRow_, activeCol_, f, colour);
}

void TSheetView::SetRangeFont(int row1, int col1, int row2, int col2, const QFont &font, const QColor &colour)
{
    int r1, c1, r2, c2;
    if (clip(row1, col1, row2, col2, r1, c1, r2, c2))
        model_->setFont(r1, c1, r2, c2, {font, colour});
}

QString TSheetView::Text(int row, int col) const
{
    if (row < 1 || row > MaxRows || col < 1 || col > MaxCols)
        return QString();
    return model_->text(row - 1, col - 1);
}

QFont TSheetView::CellFont(int row, int col) const
{
    if (row < 1 || row > MaxRows || col < 1 || col > MaxCols)
        return font();
    const auto f = model_->font(row - 1, col - 1);
    return f ? f->font : font();
}
