/*
 * Reads back saved reports through outside tools started with RunTool and RunPython. The PDF
 * helpers parse the text those tools print. The CSV helpers have Python print rows as a JSON array
 * of arrays, which rowsOfJson turns into string lists. ReadOnlyFolder and RestoreFolder switch
 * owner permissions on a scratch folder, and WriteCashBook builds the cash book table through the
 * DBF fixture.
 */
#include "ReportTools.h"

#include "DbfFixture.h"
#include "ExchangeContract.h"
#include "ExternalTools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>

#include <unistd.h>

namespace {
// Invalid or empty JSON gives an empty array, so a failed script yields no rows; non-string cells
// become empty strings.
QList<QStringList> rowsOfJson(const QString &json)
{
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}
} // namespace

QString PdfText(const QString &pdfPath)
{
    const ToolResult r = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    return r.exitCode == 0 ? r.out : QString();
}

int PdfPages(const QString &pdfPath)
{
    const ToolResult r = RunTool(QStringLiteral("pdfinfo"), {pdfPath});
    // The number after the six characters of "Pages:" is parsed. 0 is returned when the tool
    // failed or printed no such line.
    for (const QString &line : r.out.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

QString PdfFonts(const QString &pdfPath) { return RunTool(QStringLiteral("pdffonts"), {pdfPath}).out; }

QList<QStringList> CsvCells(const QString &csvPath, QString *error)
{
    // utf-8-sig drops a leading byte-order mark, and newline='' lets the csv module keep line
    // breaks inside quoted cells.
    const ToolResult r = RunPython(QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
)"),
                                   {csvPath});
    // error is written only when the script failed, and whatever rows it printed are still
    // returned.
    if (r.exitCode != 0 && error)
        *error = r.err;
    return rowsOfJson(r.out);
}

QList<QStringList> LibreOfficeCells(const QString &csvPath, const QString &workDir, QString *error)
{
    // soffice gets its own profile folder inside workDir rather than the user's.
    const QString profile = QDir(workDir).filePath(QStringLiteral("lo-profile"));
    // Separator ";", quote '"', encoding not given (the byte-order mark tells), from line 1.
    const ToolResult conv = RunTool(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
         QStringLiteral("--infilter=CSV:59,34,,1"), QStringLiteral("--convert-to"), QStringLiteral("ods"),
         QStringLiteral("--outdir"), workDir, csvPath},
        workDir, {}, 180000);
    // soffice names its output after the input's base name: for example, out.csv becomes out.ods
    // in workDir.
    const QString ods = QDir(workDir).filePath(QFileInfo(csvPath).completeBaseName() + QStringLiteral(".ods"));
    if (conv.exitCode != 0 || !QFileInfo::exists(ods)) {
        if (error)
            *error = QStringLiteral("soffice: %1 %2").arg(conv.out, conv.err);
        return {};
    }
    // The script reads content.xml from the ODS archive and expands number-columns-repeated cells
    // into copies. It then trims trailing empty cells and drops rows left empty.
    const ToolResult r = RunPython(QStringLiteral(R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'}
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
rows = []
for row in root.iter(T + 'table-row'):
    cells = []
    for cell in row.findall(T + 'table-cell'):
        text = '\n'.join(''.join(p.itertext()) for p in cell.findall('text:p', ns))
        cells += [text] * int(cell.get(T + 'number-columns-repeated', '1'))
    while cells and cells[-1] == '':
        cells.pop()
    if cells:
        rows.append(cells)
print(json.dumps(rows))
)"),
                                   {ods});
    if (r.exitCode != 0 && error)
        *error = r.err;
    return rowsOfJson(r.out);
}

QString ReadOnlyFolder(const QString &scratch)
{
    QDir().mkpath(scratch);
    // The owner keeps read and search but loses write.
    QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // If the folder is still writable, as for root, it is made writable again and /sys is returned
    // instead.
    if (::access(QFile::encodeName(scratch).constData(), W_OK) != 0)
        return scratch;
    RestoreFolder(scratch);
    return QStringLiteral("/sys");
}

void RestoreFolder(const QString &scratch)
{
    QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void WriteCashBook(const QString &path, const QList<QStringList> &rows)
{
    std::vector<dbftest::FieldDef> fields;
    // One character field per cash-book name, all of the same width.
    for (const char *name : xr::exchange::kassbook::FieldNames)
        fields.push_back({name, fkCharacter, xr::exchange::kassbook::FieldWidth});
    dbftest::WriteTable(path, fields, rows);
}
