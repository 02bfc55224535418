// TSheetView: BIFF8 and BIFF5 workbooks shown with their Cyrillic text and numbers,
// a damaged or foreign file gives an empty sheet, a larger sheet shows 5000 x 20, the
// viewer's clear and font calls, and a child that hangs or crashes while the window
// goes on.
#include "TSheetView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ends in a slash so that a file name can be appended directly.
const QString kFixtures = QStringLiteral(XR_SOURCE_DIR "/tests/components/fixtures/");

QByteArray fixture(const QString &name)
{
    QFile f(kFixtures + name);
    // A missing fixture gives an empty array rather than an error; callers check the size.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Reads as the viewer does and waits for the outcome from the event loop; false when
// there was nothing to read or the workbook could not be read.
bool readSheet(TSheetView &s, const QString &path)
{
    // Read takes type by reference; the check below shows it comes back unchanged.
    int type = 4;
    QSignalSpy done(&s, &TSheetView::ReadFinished);
    // true means a background read began; its outcome arrives later through ReadFinished.
    const bool started = s.Read(path, type);
    EXPECT_EQ(type, 4);
    if (!started)
        return false;
    EXPECT_TRUE(s.IsReading());
    // Waits ReadSeconds plus 10 seconds of slack, in milliseconds, running the event loop
    // meanwhile.
    if (!done.wait((TSheetView::ReadSeconds + 10) * 1000)) {
        ADD_FAILURE() << "no outcome";
        return false;
    }
    EXPECT_FALSE(s.IsReading());
    // The first argument of the first ReadFinished emission is the outcome.
    return done.at(0).at(0).toBool();
}

// Scans every cell through Text, rows 1 to MaxRows and columns 1 to MaxCols, all 1-based.
bool sheetIsEmpty(const TSheetView &s)
{
    for (int r = 1; r <= TSheetView::MaxRows; ++r)
        for (int c = 1; c <= TSheetView::MaxCols; ++c)
            if (!s.Text(r, c).isEmpty())
                return false;
    return true;
}

TEST(SheetView, ReadsBiff8AndBiff5Workbooks)
{
    // The same cells in two formats: Excel 97 (BIFF8) written by LibreOffice, and
    // Excel 5.0/95 (BIFF5, code page 1251) built by make_biff5.py.
    for (const char *name : {"order_sheet_biff8.xls", "order_sheet_biff5.xls"}) {
        SCOPED_TRACE(name);
        // The name arguments become objectName and accessibleName, as ClearRangeAndFonts checks.
        TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
        ASSERT_TRUE(readSheet(s, kFixtures + name));
        const struct {
            int row, col;
            const char *text;
        } cells[] = {
            {1, 1, "Код"},   {1, 2, "Наименование"},         {1, 3, "Цена"}, {2, 1, "10017"},
            {2, 2, "Молоко 3,2% «Ёлочка»"}, {2, 3, "78,5"}, {3, 4, "Итого"},  {3, 1, ""},
            {1, 4, ""},      {4, 1, ""}, // outside the data
            {0, 1, ""},      {1, 0, ""}, {5001, 1, ""}, {1, 21, ""}, // outside the sheet
        };
        for (const auto &c : cells)
            EXPECT_EQ(s.Text(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
        // The model is 0-based: its index (1, 1) is cell (2, 2).
        EXPECT_EQ(s.model()->data(s.model()->index(1, 1)).toString(), "Молоко 3,2% «Ёлочка»")
            << "the view shows the model's texts";
    }
}

TEST(SheetView, DamagedOrForeignFilesLeaveTheSheetEmpty)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray good = fixture("order_sheet_biff8.xls");
    // A real workbook longer than the 512 bytes that the scrambling below leaves intact.
    ASSERT_GT(good.size(), 1024);
    // Inverting every seventh byte from offset 512 on leaves the first 512 bytes as they were, so
    // the start still looks like the workbook while its contents are damaged.
    QByteArray flipped = good;
    for (qsizetype i = 512; i < flipped.size(); i += 7)
        flipped[i] = char(~flipped[i]);
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty.xls", QByteArray()},
        {"text.xls", "Код;Наименование\r\n10017;Молоко\r\n"},
        {"truncated.xls", good.left(good.size() / 2)},
        {"header-only.xls", good.left(512)},
        {"scrambled.xls", flipped},
        {"zip.xls", QByteArray("PK\x03\x04", 4) + QByteArray(600, 'z')},
        // A BIFF5 file on which FreeXL reads past a buffer of its own: harmless
        // because FreeXL runs in a child process.
        {"overread.xls", fixture("damaged_biff5.xls")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(tmp.filePath(c.name), c.content);
        TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
        // Loading a good sheet first means an empty sheet after the failed read shows that the old
        // cells were cleared.
        ASSERT_TRUE(readSheet(s, kFixtures + "order_sheet_biff8.xls"));
        ASSERT_FALSE(sheetIsEmpty(s));
        EXPECT_FALSE(readSheet(s, tmp.filePath(c.name)));
        EXPECT_TRUE(sheetIsEmpty(s)) << "nothing of the sheet shown before";
    }
    // No file, or not a file: nothing starts, the sheet is empty at once.
    ASSERT_EQ(::mkfifo(tmp.filePath("fifo.xls").toLocal8Bit().constData(), 0600), 0);
    for (const char *name : {"missing.xls", "fifo.xls", ""}) {
        SCOPED_TRACE(name);
        TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
        ASSERT_TRUE(readSheet(s, kFixtures + "order_sheet_biff8.xls"));
        int type = 4;
        // Read returns false at once and clears the sheet without starting a child.
        EXPECT_FALSE(s.Read(tmp.filePath(name), type));
        EXPECT_FALSE(s.IsReading());
        EXPECT_TRUE(sheetIsEmpty(s));
    }
}

TEST(SheetView, ALargerSheetShowsItsFirst5000RowsAnd20ColumnsWithDatesAndNumbers)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath("big.xls");
    // A BIFF8 workbook of 5003 rows and 22 columns, written by xlwt (Debian's python3-xlwt, installed by bootstrap).
    QProcess py;
    // xlwt counts rows and columns from 0, so its row 0 holds the headers shown as row 1, its row
    // 4999 is sheet row 5000, and the cell at (5002, 21) lies past both limits.
    py.start("/usr/bin/python3", {"-c", "import sys, datetime, xlwt\n"
                                        "b = xlwt.Workbook(encoding='utf-8'); ws = b.add_sheet('big')\n"
                                        "d = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
                                        "dt = xlwt.easyxf(num_format_str='DD.MM.YYYY HH:MM:SS')\n"
                                        "ws.write(1, 1, datetime.date(2024, 3, 5), d)\n"
                                        "ws.write(1, 2, datetime.datetime(2024, 3, 5, 7, 8, 9), dt)\n"
                                        "ws.write(1, 3, 1500.25)\n"
                                        "for c in range(22): ws.write(0, c, 'столбец %d' % (c + 1))\n"
                                        "for r in range(1, 5003): ws.write(r, 0, 'строка %d' % (r + 1))\n"
                                        "for c in range(1, 22): ws.write(4999, c, c + 1)\n"
                                        "ws.write(5002, 21, 'угол')\n"
                                        "b.save(sys.argv[1])\n",
                         path});
    // Up to a minute for the script.
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();

    TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
    ASSERT_TRUE(readSheet(s, path));
    // 5003 rows and 22 columns are cut to 5000 and 20.
    EXPECT_EQ(s.model()->rowCount(), 5000);
    EXPECT_EQ(s.model()->columnCount(), 20);
    EXPECT_EQ(s.Text(1, 20), "столбец 20");
    EXPECT_EQ(s.Text(2, 2), "05.03.2024") << "dates and numbers in the regional formats";
    EXPECT_EQ(s.Text(2, 3), "05.03.2024 7:08:09");
    // A decimal comma, as the regional format gives.
    EXPECT_EQ(s.Text(2, 4), "1500,25");
    EXPECT_EQ(s.Text(5000, 1), "строка 5000");
    // Row 5000 holds c + 1 in each xlwt column c, so sheet column 20, xlwt column 19, shows 20.
    EXPECT_EQ(s.Text(5000, 20), "20");
    EXPECT_EQ(s.Text(5001, 1), "");
    EXPECT_EQ(s.Text(1, 21), "");
}

TEST(SheetView, ClearRangeAndFonts)
{
    TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
    EXPECT_EQ(s.objectName(), "Sheet1");
    EXPECT_EQ(s.accessibleName(), "Вложение");
    ASSERT_TRUE(readSheet(s, kFixtures + "order_sheet_biff8.xls"));

    // The viewer's font setting: one range at once, or one active cell.
    QFont sans(QStringLiteral("MS Sans Serif"), 10);
    // Rows 1 to 5000 and columns 1 to 15; column 16 stays outside.
    s.SetRangeFont(1, 1, 5000, 15, sans, QColor(0, 0, 0));
    EXPECT_EQ(s.CellFont(5000, 15).family(), "MS Sans Serif");
    EXPECT_EQ(s.CellFont(1, 16), s.font()) << "outside the range";
    s.SetActiveCell(2, 2);
    // Applies only to the cell chosen by SetActiveCell.
    s.SetActiveFont(QStringLiteral("DejaVu Sans"), 14, true, true, false, false, QColor(255, 0, 0), false, false);
    EXPECT_EQ(s.CellFont(2, 2).family(), "DejaVu Sans");
    EXPECT_EQ(s.CellFont(2, 2).pointSize(), 14);
    EXPECT_TRUE(s.CellFont(2, 2).bold());
    // Model index (1, 1) is cell (2, 2), whose colour was just set.
    EXPECT_EQ(s.model()->data(s.model()->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(s.CellFont(2, 3).family(), "MS Sans Serif") << "only the active cell";

    // Kind 1 clears contents and formats; ranges are cut to the sheet, in either order.
    s.ClearRange(2, 3, 1, 1, 1);
    EXPECT_EQ(s.Text(1, 1), "");
    EXPECT_EQ(s.Text(2, 2), "");
    EXPECT_EQ(s.CellFont(2, 2), s.font());
    EXPECT_EQ(s.Text(3, 4), "Итого") << "outside the cleared range";
    EXPECT_EQ(s.CellFont(3, 4).family(), "MS Sans Serif");
    s.ClearRange(3, 4, 3, 4, 2); // other kinds: contents only
    EXPECT_EQ(s.Text(3, 4), "");
    EXPECT_EQ(s.CellFont(3, 4).family(), "MS Sans Serif");
    // Corners far outside are clipped to the sheet, so everything is cleared, fonts included.
    s.ClearRange(-5, -5, 100000, 100000, 1);
    EXPECT_TRUE(sheetIsEmpty(s));
    EXPECT_EQ(s.CellFont(5000, 15), s.font());
}

// The child's pid, written where the test finds it, so the test can see it gone.
char gPidFile[512];

void notePid()
{
    // O_TRUNC so that each child's pid replaces any earlier one.
    const int fd = ::open(gPidFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray pid = QByteArray::number(::getpid());
    if (fd >= 0) {
        (void)!::write(fd, pid.constData(), size_t(pid.size()));
        ::close(fd);
    }
}

void hangs()
{
    notePid();
    // pause returns only for a caught signal, so the child waits until it is killed.
    for (;;)
        ::pause();
}

void crashesLater()
{
    notePid();
    ::usleep(300 * 1000);
    // A core limit of zero so the crash leaves no core file.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::raise(SIGSEGV);
}

void readsLater()
{
    // Only a delay; on return the child goes on to read.
    notePid();
    ::usleep(300 * 1000);
}

// Clears the hook when the test ends, also after a failed ASSERT returns early.
struct HookReset {
    ~HookReset() { TSheetView::SetChildStartHook(nullptr); }
};

TEST(SheetView, TheWindowGoesOnWhileTheChildWorksHangsOrCrashes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // qstrncpy truncates to the buffer and always ends it with a zero byte.
    qstrncpy(gPidFile, QFile::encodeName(tmp.filePath("child.pid")).constData(), sizeof gPidFile);
    const QString copy = tmp.filePath("include.xls");
    const struct {
        const char *name;
        TSheetView::ChildStartHook hook;
        bool ok;
    } cases[] = {
        {"a child that takes its time shows the sheet", readsLater, true},
        {"a child that hangs is ended at the deadline", hangs, false},
        {"a child that crashes leaves the sheet empty", crashesLater, false},
    };
    HookReset reset;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's pid and working file, so what is read later belongs to this
        // case.
        QFile::remove(gPidFile);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(kFixtures + "order_sheet_biff8.xls", copy));
        TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
        s.resize(600, 400);
        s.show();
        TSheetView::SetChildStartHook(c.hook);
        // ticks counts 20 ms timer fires, so 3 or more shows that the event loop ran for at least
        // 60 ms while waiting.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        int type = 4;
        QSignalSpy done(&s, &TSheetView::ReadFinished);
        ASSERT_TRUE(s.Read(copy, type));
        // The viewer removes its working file at once: the child reads what was opened.
        QFile::remove(copy);
        auto *loading = s.findChild<QLabel *>("Loading");
        ASSERT_TRUE(loading);
        EXPECT_TRUE(loading->isVisible());
        EXPECT_EQ(loading->text(), "Загрузка...");
        EXPECT_TRUE(sheetIsEmpty(s));
        // No event loop has run since the timer started, so zero ticks shows that Read did not
        // wait for the child.
        EXPECT_EQ(ticks, 0) << "Read returns before the child is done";
        ASSERT_TRUE(done.wait((TSheetView::ReadSeconds + 10) * 1000));
        EXPECT_EQ(done.at(0).at(0).toBool(), c.ok);
        EXPECT_GE(ticks, 3) << "the event loop ran meanwhile";
        EXPECT_FALSE(loading->isVisible());
        EXPECT_FALSE(s.IsReading());
        EXPECT_EQ(s.Text(2, 2), c.ok ? "Молоко 3,2% «Ёлочка»" : "");
        // The child is gone, reaped.
        QFile pidFile(gPidFile);
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().toLongLong());
        ASSERT_GT(pid, 0);
        // kill with signal 0 only checks that the pid exists; ESRCH means there is no such process
        // at all, so not even an unreaped zombie is left.
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST(SheetView, AReadingGivenUpOrReplacedEndsItsChild)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    qstrncpy(gPidFile, QFile::encodeName(tmp.filePath("child.pid")).constData(), sizeof gPidFile);
    HookReset reset;
    // Waits up to 500 × 10 ms for the hung child to write its pid, processing events meanwhile; 0
    // if it never appears.
    auto hungChild = [&]() -> pid_t {
        for (int i = 0; i < 500 && !QFile::exists(gPidFile); ++i)
            QTest::qWait(10);
        QFile f(gPidFile);
        return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().toLongLong()) : 0;
    };
    TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
    QSignalSpy done(&s, &TSheetView::ReadFinished);
    int type = 4;

    TSheetView::SetChildStartHook(hangs);
    ASSERT_TRUE(s.Read(kFixtures + "order_sheet_biff8.xls", type));
    const pid_t first = hungChild();
    ASSERT_GT(first, 0);
    // Ends the hung reading at once.
    s.CancelRead();
    EXPECT_FALSE(s.IsReading());
    EXPECT_EQ(::kill(first, 0), -1) << "ended and reaped at once";
    EXPECT_FALSE(s.findChild<QLabel *>("Loading")->isVisible());

    // A new reading while one hangs: the hung child goes, the new sheet comes.
    QFile::remove(gPidFile);
    ASSERT_TRUE(s.Read(kFixtures + "order_sheet_biff8.xls", type));
    const pid_t second = hungChild();
    ASSERT_GT(second, 0);
    // Without a hook the next child reads normally.
    TSheetView::SetChildStartHook(nullptr);
    // This read replaces the one still hung on the BIFF8 file.
    ASSERT_TRUE(readSheet(s, kFixtures + "order_sheet_biff5.xls"));
    EXPECT_EQ(::kill(second, 0), -1);
    EXPECT_EQ(s.Text(1, 1), "Код");
    // done was created before the first Read; the cancelled and the replaced readings emitted
    // nothing.
    EXPECT_EQ(done.size(), 1) << "only the last reading reports";

    // A view that goes while its child hangs takes the child with it.
    QFile::remove(gPidFile);
    TSheetView::SetChildStartHook(hangs);
    pid_t third = 0;
    {
        // Destroyed at the end of this block while its child still hangs.
        TSheetView gone(nullptr, "Sheet1", QStringLiteral("Вложение"));
        ASSERT_TRUE(gone.Read(kFixtures + "order_sheet_biff8.xls", type));
        third = hungChild();
    }
    ASSERT_GT(third, 0);
    EXPECT_EQ(::kill(third, 0), -1);
}

} // namespace
