// TSheetView: BIFF8 and BIFF5 workbooks shown with their Cyrillic text and numbers,
// a damaged or foreign file gives an empty sheet, a larger sheet shows 5000 x 20, and
// the viewer's clear and font calls.
#include "TSheetView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFixtures = QStringLiteral(XR_SOURCE_DIR "/tests/components/fixtures/");

QByteArray fixture(const QString &name)
{
    QFile f(kFixtures + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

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
        TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
        int type = 4;
        ASSERT_TRUE(s.Read(kFixtures + name, type));
        EXPECT_EQ(type, 4);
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
        EXPECT_EQ(s.model()->data(s.model()->index(1, 1)).toString(), "Молоко 3,2% «Ёлочка»")
            << "the view shows the model's texts";
    }
}

TEST(SheetView, DamagedOrForeignFilesLeaveTheSheetEmpty)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray good = fixture("order_sheet_biff8.xls");
    ASSERT_GT(good.size(), 1024);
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
        int type = 4;
        ASSERT_TRUE(s.Read(kFixtures + "order_sheet_biff8.xls", type));
        ASSERT_FALSE(sheetIsEmpty(s));
        EXPECT_FALSE(s.Read(tmp.filePath(c.name), type));
        EXPECT_TRUE(sheetIsEmpty(s)) << "nothing of the sheet shown before";
    }
    TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
    int type = 4;
    EXPECT_FALSE(s.Read(tmp.filePath("missing.xls"), type));
    EXPECT_TRUE(sheetIsEmpty(s));
}

TEST(SheetView, ALargerSheetShowsItsFirst5000RowsAnd20ColumnsWithDatesAndNumbers)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath("big.xls");
    // A BIFF8 workbook of 5003 rows and 22 columns, written by xlwt (Debian's python3-xlwt, installed by bootstrap).
    QProcess py;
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
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();

    TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
    int type = 4;
    ASSERT_TRUE(s.Read(path, type));
    EXPECT_EQ(s.model()->rowCount(), 5000);
    EXPECT_EQ(s.model()->columnCount(), 20);
    EXPECT_EQ(s.Text(1, 20), "столбец 20");
    EXPECT_EQ(s.Text(2, 2), "05.03.2024") << "dates and numbers in the regional formats";
    EXPECT_EQ(s.Text(2, 3), "05.03.2024 7:08:09");
    EXPECT_EQ(s.Text(2, 4), "1500,25");
    EXPECT_EQ(s.Text(5000, 1), "строка 5000");
    EXPECT_EQ(s.Text(5000, 20), "20");
    EXPECT_EQ(s.Text(5001, 1), "");
    EXPECT_EQ(s.Text(1, 21), "");
}

TEST(SheetView, ClearRangeAndFonts)
{
    TSheetView s(nullptr, "Sheet1", QStringLiteral("Вложение"));
    EXPECT_EQ(s.objectName(), "Sheet1");
    EXPECT_EQ(s.accessibleName(), "Вложение");
    int type = 4;
    ASSERT_TRUE(s.Read(kFixtures + "order_sheet_biff8.xls", type));

    // The viewer's font setting: one range at once, or one active cell.
    QFont sans(QStringLiteral("MS Sans Serif"), 10);
    s.SetRangeFont(1, 1, 5000, 15, sans, QColor(0, 0, 0));
    EXPECT_EQ(s.CellFont(5000, 15).family(), "MS Sans Serif");
    EXPECT_EQ(s.CellFont(1, 16), s.font()) << "outside the range";
    s.SetActiveCell(2, 2);
    s.SetActiveFont(QStringLiteral("DejaVu Sans"), 14, true, true, false, false, QColor(255, 0, 0), false, false);
    EXPECT_EQ(s.CellFont(2, 2).family(), "DejaVu Sans");
    EXPECT_EQ(s.CellFont(2, 2).pointSize(), 14);
    EXPECT_TRUE(s.CellFont(2, 2).bold());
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
    s.ClearRange(-5, -5, 100000, 100000, 1);
    EXPECT_TRUE(sheetIsEmpty(s));
    EXPECT_EQ(s.CellFont(5000, 15), s.font());
}

} // namespace
