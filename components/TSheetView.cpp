#include "TSheetView.h"

#include "FormKit.h"
#include "Paths.h"
#include "Regional.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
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

    loading_ = xr::form::Label(this, "Loading", LoadingText);
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setFrameShape(QFrame::Box);
    loading_->setAutoFillBackground(true);
    loading_->hide();
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] { finishRead(false); });
    reapTimer_ = new QTimer(this);
    reapTimer_->setSingleShot(true);
    reapTimer_->setInterval(10);
    connect(reapTimer_, &QTimer::timeout, this, &TSheetView::childEnded);
}

TSheetView::~TSheetView() = default; // a child still at work is killed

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
// have held its locks at the fork). The parent opens the file and the child reads that
// very file through /proc/self/fd, so the file may go (or be replaced) once reading starts.
constexpr size_t kMaxTextBytes = 32767;              // of one cell
constexpr size_t kMaxStreamBytes = size_t(64) << 20; // of all cells together
constexpr quint32 kEndMark = 0xFFFFFFFFu;

TSheetView::ChildStartHook gChildStartHook = nullptr;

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

// A regular file opened for the child; -1 when there is none to read.
int openWorkbook(const QString &hostPath)
{
    const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// One child at work on one workbook, driven by whoever waits for it: the blocking loader
// polls its pipe, the view watches it from the event loop. Whatever happens, the child
// is killed and reaped when this ends.
class TSheetChild {
public:
    enum class Step { More, End, Failed };

    ~TSheetChild()
    {
        Kill();
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Forks the child on the open workbook `fileFd` (closed here). False when no child could start.
    bool Start(int fileFd)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ::close(fileFd);
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::alarm(TSheetView::ReadSeconds); // a safety net; the parent kills it at its deadline too
            if (gChildStartHook)
                gChildStartHook();
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fileFd);
            childLoad(path, fds[1]);
        }
        ::close(fds[1]);
        ::close(fileFd);
        if (pid_ < 0) {
            ::close(fds[0]);
            return false;
        }
        fd_ = fds[0];
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    int Fd() const { return fd_; }
    const QByteArray &Data() const { return data_; }

    // Takes what the child has written so far, without waiting. End: the child closed
    // the pipe; Failed: it wrote more than a sheet can hold, or the pipe broke.
    Step ReadSome()
    {
        char buf[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK ? Step::More : Step::Failed;
            if (n == 0)
                return Step::End;
            if (size_t(data_.size()) + size_t(n) > kMaxStreamBytes + sizeof(kEndMark))
                return Step::Failed;
            data_.append(buf, n);
        }
    }

    // The child's outcome once it has ended, reaping it: true when it exited cleanly.
    // nullopt while it is still running (wait: block until it ends).
    std::optional<bool> Reap(bool wait)
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == 0)
            return std::nullopt;
        pid_ = -1;
        return r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Ends a child that is still running.
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        Reap(true);
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    QByteArray data_;
};

namespace {

// The texts of the cells the child wrote; nullopt when the stream is not complete.
std::optional<QVector<QString>> cellsOf(const QByteArray &data)
{
    if (data.size() < qsizetype(sizeof kEndMark))
        return std::nullopt;
    QVector<QString> texts(kCells);
    const char *p = data.constData();
    const char *end = p + data.size() - sizeof kEndMark;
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

} // namespace

void TSheetView::SetChildStartHook(ChildStartHook hook) { gChildStartHook = hook; }

std::optional<QVector<QString>> TSheetView::LoadCells(const QString &hostPath)
{
    const int file = openWorkbook(hostPath);
    if (file < 0)
        return std::nullopt;
    TSheetChild child;
    if (!child.Start(file))
        return std::nullopt;
    QDeadlineTimer deadline(ReadSeconds * 1000);
    for (;;) {
        const TSheetChild::Step step = child.ReadSome();
        if (step == TSheetChild::Step::Failed)
            return std::nullopt; // the child is killed as it goes
        if (step == TSheetChild::Step::End)
            break;
        pollfd p{child.Fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready == 0)
            return std::nullopt; // the deadline: killed
    }
    // The pipe closes as the child exits.
    if (child.Reap(true) != true)
        return std::nullopt;
    return cellsOf(child.Data());
}

bool TSheetView::Read(const QString &winPath, int &fileType)
{
    Q_UNUSED(fileType);
    CancelRead();
    model_->setTexts({});
    const int file = openWorkbook(xr::platform::hostPath(winPath));
    if (file < 0)
        return false;
    auto child = std::make_unique<TSheetChild>();
    if (!child->Start(file))
        return false;
    child_ = std::move(child);
    notifier_ = new QSocketNotifier(child_->Fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSheetView::childReadable);
    deadline_->start(ReadSeconds * 1000);
    loading_->show();
    placeLoading();
    return true;
}

bool TSheetView::IsReading() const { return child_ != nullptr; }

void TSheetView::CancelRead()
{
    if (!child_)
        return;
    stopWatching();
    child_.reset(); // kills it
}

void TSheetView::stopWatching()
{
    deadline_->stop();
    reapTimer_->stop();
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    loading_->hide();
}

void TSheetView::childReadable()
{
    if (!child_ || sender() != notifier_)
        return; // the notifier of a reading given up
    const TSheetChild::Step step = child_->ReadSome();
    if (step == TSheetChild::Step::More)
        return;
    notifier_->setEnabled(false);
    if (step == TSheetChild::Step::Failed)
        finishRead(false);
    else
        childEnded();
}

// The pipe is closed: the child is exiting. It is reaped without waiting; a child that
// is slow to go is looked at again shortly, within the deadline.
void TSheetView::childEnded()
{
    const std::optional<bool> exited = child_->Reap(false);
    if (!exited) {
        reapTimer_->start();
        return;
    }
    finishRead(*exited);
}

void TSheetView::finishRead(bool exitedCleanly)
{
    std::optional<QVector<QString>> texts;
    if (exitedCleanly)
        texts = cellsOf(child_->Data());
    stopWatching();
    child_.reset(); // a child still at work (deadline, too much data) is killed here
    if (texts)
        model_->setTexts(std::move(*texts));
    emit ReadFinished(texts.has_value());
}

void TSheetView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeLoading();
}

void TSheetView::placeLoading()
{
    loading_->adjustSize();
    const QSize size = loading_->size().grownBy({12, 6, 12, 6});
    const QRect area = viewport()->geometry();
    loading_->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    loading_->raise();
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
