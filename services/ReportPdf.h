#pragma once
// A report as a table on paper: heading lines, a table whose column headings repeat on
// every page, lines under the table, and the footer "Страница N из M" on every page.
// Painted on A4 portrait in DejaVu Sans (Cyrillic, embedded in a PDF as a subset), as
// text, so that a PDF reader can select and extract it. The same painting serves a
// printer (any QPagedPaintDevice) and a PDF file.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace xr::services {

struct ReportTable {
    enum class RowKind { Entry, Subtotal, Total }; // totals are set in bold
    struct Row {
        RowKind kind = RowKind::Entry;
        QStringList cells;
    };
    QStringList heading;     // the first line is the title
    QStringList columns;     // column headings
    QList<int> widths;       // relative column widths (missing: 1)
    QList<bool> rightAlign;  // per column (missing: left)
    QList<Row> rows;
    QStringList notes;       // lines under the table
};

// "Страница N из M".
QString PageFooter(int page, int pages);

// Paints the report on the device, page after page; false with the reason when the
// device cannot be painted on.
bool PaintReport(const ReportTable &report, QPagedPaintDevice &device, QString *error = nullptr);

// The report as the bytes of a PDF file; empty with the reason on failure.
QByteArray ReportPdf(const ReportTable &report, QString *error = nullptr);

// The family name of the report font, loaded from the system's DejaVu files when the
// font database does not know it yet.
QString ReportFontFamily();

} // namespace xr::services
