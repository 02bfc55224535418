/*
 * Lays out a ReportTable in two passes and paints it. The first pass measures every heading line,
 * row and note with its font. It then assigns each item a page and a y position, putting the
 * column-heading band before the first row on each page. The second pass paints the items in order
 * and draws the footer as each page is left, because the page total is only known after layout.
 * PaintReport works on any QPagedPaintDevice; ReportPdf points it at a QPdfWriter writing into
 * memory.
 */
#include "ReportPdf.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <vector>

namespace xr::services {

QString PageFooter(int page, int pages) { return QStringLiteral("Страница %1 из %2").arg(page).arg(pages); }

QString ReportFontFamily()
{
    // Resolved once per process; later calls return the same name even if the font database
    // changes.
    static const QString family = [] {
        const QString wanted = QStringLiteral("DejaVu Sans");
        if (QFontDatabase::families().contains(wanted))
            return wanted;
        QString loaded;
        // Both files are registered, but only the first family name found is kept. If neither
        // loads, "DejaVu Sans" is still returned and Qt's font matching substitutes another font.
        for (const char *file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (loaded.isEmpty() && !names.isEmpty())
                loaded = names.first();
        }
        return loaded.isEmpty() ? wanted : loaded;
    }();
    return family;
}

namespace {

// TextWrapAnywhere breaks long values inside words, so a cell's text stays within its width.
constexpr int CellFlags = Qt::TextWrapAnywhere | Qt::AlignTop;

// What is drawn where: one item is a heading line, the column headings, a table row, a
// note; items are laid out top to bottom and broken into pages.
struct Placed {
    enum Kind { Title, Heading, Columns, Row, Note } kind;
    int index = 0;  // into heading, rows or notes
    int page = 0;
    int y = 0;
    int height = 0;
};

struct Geometry {
    int width = 0;          // of the paint rect
    int bodyHeight = 0;     // above the footer
    int pad = 0;            // inside a cell
    // colX therefore has one entry more than there are columns.
    std::vector<int> colX;  // left edge of each column, and the right edge last
};

QFont font(double points, bool bold)
{
    QFont f(ReportFontFamily());
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The cells of a row as drawn: [first, last] columns each. In a total line the label
// runs on over the empty cells after it, so "Итого ККМ 1" is not broken up.
std::vector<std::pair<int, int>> spans(int columns, const QStringList &cells, bool total)
{
    std::vector<std::pair<int, int>> out;
    for (int c = 0; c < columns; ++c) {
        int last = c;
        // Example: four columns {"Итого ККМ 1", "", "", "12,00"} give spans [0,2] and [3,3]. An
        // empty first cell stays alone.
        if (total && !cells.value(c).isEmpty())
            while (last + 1 < columns && cells.value(last + 1).isEmpty())
                ++last;
        out.emplace_back(c, last);
        c = last;
    }
    return out;
}

int cellsHeight(QPainter &p, const Geometry &g, const QStringList &cells, bool total)
{
    // Starting from one line height gives a row whose cells are all empty one line of height.
    int h = p.fontMetrics().height();
    for (const auto &[first, last] : spans(int(g.colX.size()) - 1, cells, total)) {
        // The span's width less the padding on both sides; max(1, w) keeps very narrow columns
        // measurable.
        const int w = g.colX[size_t(last + 1)] - g.colX[size_t(first)] - 2 * g.pad;
        // The 1 << 24 height leaves the wrapped height unlimited; the row takes the height of its
        // tallest cell.
        h = std::max(h, p.boundingRect(QRect(0, 0, std::max(1, w), 1 << 24), CellFlags, cells.value(first)).height());
    }
    return h + 2 * g.pad;
}

void drawCells(QPainter &p, const Geometry &g, const ReportTable &t, const QStringList &cells, int y, int h,
               bool total, bool fill)
{
    if (fill)
        p.fillRect(QRect(g.colX.front(), y, g.colX.back() - g.colX.front(), h), QColor(235, 235, 235));
    for (const auto &[first, last] : spans(int(g.colX.size()) - 1, cells, total)) {
        const QRect cell(g.colX[size_t(first)], y, g.colX[size_t(last + 1)] - g.colX[size_t(first)], h);
        p.drawRect(cell);
        // Only unmerged cells can be right-aligned; a merged total label is always left-aligned.
        const bool right = first == last && t.rightAlign.value(first);
        p.drawText(cell.adjusted(g.pad, g.pad, -g.pad, -g.pad), CellFlags | (right ? Qt::AlignRight : Qt::AlignLeft),
                   cells.value(first));
    }
}

} // namespace

bool PaintReport(const ReportTable &t, QPagedPaintDevice &device, QString *error)
{
    // Margins are in millimetres: left 15, top, right and bottom 12.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 12, 12),
                                     QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device)) {
        if (error)
            *error = QStringLiteral("не удалось начать печать");
        return false;
    }
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QFont titleFont = font(13, true), headingFont = font(10, false), columnsFont = font(8, true),
                rowFont = font(8, false), totalFont = font(8, true), footerFont = font(8, false);

    Geometry g;
    g.width = paint.width();
    // At 300 dpi the padding is 5 pixels.
    g.pad = std::max(1, device.logicalDpiX() / 60);
    p.setFont(footerFont);
    // The footer band is two footer lines tall and sits at the bottom of the paint rect.
    const int footerHeight = p.fontMetrics().height() * 2;
    g.bodyHeight = paint.height() - footerHeight;
    int weights = 0;
    for (int c = 0; c < t.columns.size(); ++c)
        weights += c < t.widths.size() ? std::max(1, t.widths[c]) : 1;
    int x = 0, acc = 0;
    for (int c = 0; c < t.columns.size(); ++c) {
        g.colX.push_back(x);
        acc += c < t.widths.size() ? std::max(1, t.widths[c]) : 1;
        // Example: widths {2,1,1} on a 1001-pixel width give colX {0, 500, 750, 1000}. Using width
        // - 1 keeps the right border inside the paint rect.
        x = int(qint64(g.width - 1) * acc / std::max(1, weights));
    }
    g.colX.push_back(x);

    // Layout: heights first, then pages.
    std::vector<Placed> items;
    auto lineHeight = [&](const QFont &f, const QString &text) {
        p.setFont(f);
        return p.boundingRect(QRect(0, 0, g.width, 1 << 24), Qt::TextWordWrap, text).height();
    };
    for (int i = 0; i < t.heading.size(); ++i)
        items.push_back({i == 0 ? Placed::Title : Placed::Heading, i, 0, 0,
                         lineHeight(i == 0 ? titleFont : headingFont, t.heading[i]) + (i == 0 ? g.pad * 2 : 0)});
    p.setFont(columnsFont);
    // With no columns, colX has a single entry and the heading band has zero height.
    const int columnsHeight = g.colX.size() > 1 ? cellsHeight(p, g, t.columns, false) : 0;
    for (int r = 0; r < t.rows.size(); ++r) {
        p.setFont(t.rows[r].kind == ReportTable::RowKind::Entry ? rowFont : totalFont);
        items.push_back({Placed::Row, r, 0, 0, cellsHeight(p, g, t.rows[r].cells, t.rows[r].kind != ReportTable::RowKind::Entry)});
    }
    for (int i = 0; i < t.notes.size(); ++i)
        items.push_back({Placed::Note, i, 0, 0, lineHeight(headingFont, t.notes[i])});

    std::vector<Placed> placed;
    int page = 1, y = 0;
    bool columnsShownOnPage = false;
    // The gap is half a line of whichever font the measuring loops left on the painter.
    const int gap = p.fontMetrics().height() / 2;
    for (size_t i = 0; i < items.size(); ++i) {
        Placed it = items[i];
        const bool row = it.kind == Placed::Row;
        if (row && !columnsShownOnPage) {
            // Column headings above the first row of a page; with the row, they must fit.
            if (y > 0 && y + gap + columnsHeight + it.height > g.bodyHeight) {
                ++page;
                y = 0;
            }
            if (y > 0)
                y += gap;
            placed.push_back({Placed::Columns, 0, page, y, columnsHeight});
            y += columnsHeight;
            columnsShownOnPage = true;
        }
        // A gap separates the table from a note that follows the last row.
        if (!row && i > 0 && items[i - 1].kind == Placed::Row)
            y += gap;
        if (y > 0 && y + it.height > g.bodyHeight) {
            ++page;
            y = 0;
            // A row carried onto a new page gets the column headings again. After any other item,
            // the next row must add them itself.
            if (row) {
                placed.push_back({Placed::Columns, 0, page, y, columnsHeight});
                y += columnsHeight;
            }
            columnsShownOnPage = row;
        }
        it.page = page;
        it.y = y;
        y += it.height;
        placed.push_back(it);
    }
    // The page count is final here, before any painting, so every footer can show the total.
    const int pages = page;

    // Painting.
    QPen pen(Qt::black);
    // Line width scales with resolution; at 300 dpi it is 1 pixel.
    pen.setWidth(std::max(1, device.logicalDpiX() / 200));
    p.setPen(pen);
    int current = 1;
    auto footer = [&] {
        p.setFont(footerFont);
        p.drawText(QRect(0, paint.height() - footerHeight, g.width, footerHeight), Qt::AlignHCenter | Qt::AlignBottom,
                   PageFooter(current, pages));
    };
    for (const Placed &it : placed) {
        // Each page's footer is drawn just before moving to the next page.
        while (it.page > current) {
            footer();
            device.newPage();
            ++current;
        }
        switch (it.kind) {
        case Placed::Title:
        case Placed::Heading:
            p.setFont(it.kind == Placed::Title ? titleFont : headingFont);
            p.drawText(QRect(0, it.y, g.width, it.height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                       t.heading[it.index]);
            break;
        case Placed::Columns:
            p.setFont(columnsFont);
            drawCells(p, g, t, t.columns, it.y, it.height, false, true);
            break;
        case Placed::Row: {
            const auto &row = t.rows[it.index];
            p.setFont(row.kind == ReportTable::RowKind::Entry ? rowFont : totalFont);
            const bool total = row.kind != ReportTable::RowKind::Entry;
            drawCells(p, g, t, row.cells, it.y, it.height, total, total);
            break;
        }
        case Placed::Note:
            p.setFont(headingFont);
            p.drawText(QRect(0, it.y, g.width, it.height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                       t.notes[it.index]);
            break;
        }
    }
    // Draws the footer of the last page, and of the only page when there are no items. The break
    // avoids adding an empty trailing page.
    while (current <= pages) {
        footer();
        if (current == pages)
            break;
        device.newPage();
        ++current;
    }
    p.end();
    return true;
}

QByteArray ReportPdf(const ReportTable &report, QString *error)
{
    // The buffer outlives the writer, whose inner block ends before the bytes are taken.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // The resolution sets logicalDpiX, from which PaintReport derives padding and pen width.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("XR Report Interface"));
        if (!report.heading.isEmpty())
            writer.setTitle(report.heading.first());
        // On failure the partly written buffer is thrown away.
        if (!PaintReport(report, writer, error))
            return QByteArray();
    }
    return buffer.data();
}

} // namespace xr::services
