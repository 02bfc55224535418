#pragma once
// Decisions of the orders list (Приказы...) and the order text window: where the
// orders lie, which files are listed, the order number and date of a header line, and
// "Найти далее" with its search position.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace xr::orders {

// Host path of the orders folder on the all-users desktop, with a trailing "/".
QString OrdersFolder();

// Appends to `names` the bare names of the entries of `folder` that match the
// Windows-style `mask` ("*" any run, "?" one character, letter case ignored; empty:
// every name), in the order the file system returns them, and descends into every
// matching sub-folder, appending its matching names too. Only plain files are listed
// (no devices or pipes); a folder reached twice through links is scanned once.
// afterEach runs after every entry found (the window processes its events there).
void ScanDirectory(const QString &folder, const QString &mask, QStringList &names,
                   const std::function<void()> &afterEach = {});

// The lines of an order file in Windows-1251 (CR LF, LF or CR ends a line).
QStringList OrderLines(const QByteArray &bytes);

struct OrderHeader {
    QString number; // the eight characters after "Приказ № " (fewer at the line's end)
    QString date;   // after " от " up to and including the blank before "г. В связи"
};
// Number and date, each from the first line that holds its marker.
OrderHeader ParseOrderHeader(const QStringList &lines);

// The header is looked for in the first MaxHeaderBytes of a file; a longer file is
// still listed. The text window shows files up to MaxOrderBytes.
inline constexpr qint64 MaxHeaderBytes = 256 * 1024;
inline constexpr qint64 MaxOrderBytes = 8 * 1024 * 1024;
// Reads the header of the order file at hostPath; nullopt when it cannot be read.
std::optional<OrderHeader> ReadOrderHeader(const QString &hostPath);

// An order file that cannot be read while the list is built, or is too large to show.
QString UnreadableMessage(const QString &fileName);
QString TooLargeMessage(const QString &fileName);

// The list's columns: running number, order number, file key ("Поступлен."), date.
inline constexpr int NumberColumn = 1;
inline constexpr int KeyColumn = 2;
inline constexpr int LastColumn = 3;
QStringList HeaderCells();
// Column "Поступлен.": the first eight characters of the file name.
QString OrderKey(const QString &fileName);
// The cells of list row i for the order file `fileName` with this header.
QStringList RowCells(int i, const QString &fileName, const OrderHeader &header);

// "Найти далее": the search text s from position p of the text (lines joined by CR LF,
// offsets from 0), letter case ignored.
struct FindResult {
    bool found = false;
    int start = 0;        // offset of the occurrence in the CR LF text
    int length = 0;
    int nextPosition = 0; // the new search position: one past the end of the occurrence,
                          // 0 after "not found"
};
FindResult FindNext(const QStringList &lines, const QString &s, int p);
// The not-found message.
QString NotFoundMessage(const QString &s);
// An offset into the CR LF text as an offset into the same lines joined by "\n".
int PlainOffset(const QStringList &lines, int offset);

} // namespace xr::orders
