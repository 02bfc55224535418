#pragma once
// Text files for spreadsheets: UTF-8 with a byte-order mark (so a spreadsheet opening the
// file knows its encoding), ";" between fields, CR LF after every line. A field holding
// ";", a quote or a line break is put in quotes, its quotes doubled.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace xr::services {

// One field as it stands in a line.
QString CsvField(const QString &value);
// One line without its line end.
QString CsvLine(const QStringList &fields);
// The whole file: byte-order mark, then every line with CR LF.
QByteArray CsvDocument(const QList<QStringList> &lines);

} // namespace xr::services
