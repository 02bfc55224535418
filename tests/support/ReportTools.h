#pragma once
// Reading back the reports the console saves, with programs we did not write: the text of
// a PDF (pdftotext), its fonts (pdffonts), the cells of a CSV file (Python's csv module)
// and the cells LibreOffice reads from it (converted to a spreadsheet and read back).
#include <QList>
#include <QString>
#include <QStringList>

// pdftotext -layout of the whole file; empty on failure.
QString PdfText(const QString &pdfPath);
// The pages of a PDF (pdfinfo), 0 on failure.
int PdfPages(const QString &pdfPath);
// pdffonts' table of the file.
QString PdfFonts(const QString &pdfPath);
// The rows of a CSV file as Python's csv module reads it (UTF-8 with BOM, ";"); nullopt
// text in `error` when it cannot.
QList<QStringList> CsvCells(const QString &csvPath, QString *error = nullptr);
// The cells LibreOffice Calc reads from a CSV file with ";" between fields (encoding
// left to its detection), after converting it to ODS in `workDir`; rows without text are
// dropped.
QList<QStringList> LibreOfficeCells(const QString &csvPath, const QString &workDir, QString *error = nullptr);

// A folder this user cannot write into: `scratch` (created) made read-only, or, for a
// user who writes into read-only folders (root), /sys, which refuses new files to anyone.
// RestoreFolder makes `scratch` writable again so that it can be removed.
QString ReadOnlyFolder(const QString &scratch);
void RestoreFolder(const QString &scratch);

// base\kassbook.dbf (at `path`) with the cash book's nine fields and these records.
void WriteCashBook(const QString &path, const QList<QStringList> &rows);
