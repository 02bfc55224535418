/*
 * Finds order files under the shared desktop, reads their headers and searches their text.
 * ScanDirectory collects names; ReadOrderHeader reads a bounded head, splits it with OrderLines
 * and parses it with ParseOrderHeader; RowCells turns the result into a list row. FindNext and
 * PlainOffset both count offsets in the lines joined by CR LF, so the position FindNext returns is
 * meant to be converted by PlainOffset before it is used in text joined by "\n".
 */
#include "Orders.h"

#include "CodePage.h"
#include "ExchangeContract.h"
#include "ShellFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace xr::orders {

QString OrdersFolder()
{
    QString desktop = xr::platform::commonDesktopFolder();
    if (!desktop.endsWith(QLatin1Char('/')))
        desktop += QLatin1Char('/');
    return desktop + xr::exchange::OrdersFolderName + QLatin1Char('/');
}

namespace {

void scan(const QString &folder, const QStringList &filters, QStringList &names, const std::function<void()> &afterEach,
          QSet<QString> &visited)
{
    // An empty canonical path (the folder does not exist) ends the walk, and a canonical path
    // already visited stops a link loop from recursing forever.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    // Files and folders of every attribute (hidden ones too), in the file system's order.
    QDirIterator it(folder, filters, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The mask filters folders as well, so a sub-folder whose name does not match is not
        // entered.
        if (info.isDir())
            scan(info.filePath(), filters, names, afterEach, visited);
        else if (info.isFile())
            names << info.fileName();
        // The callback also runs for a folder, after its whole subtree has been scanned.
        if (afterEach)
            afterEach();
    }
}

QString lowered(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = s[i].toLower(); // one character for one: offsets stay as they are
    return out;
}

} // namespace

void ScanDirectory(const QString &folder, const QString &mask, QStringList &names, const std::function<void()> &afterEach)
{
    // Qt's wildcards read "*" and "?" as Windows does; QDir matches without letter case.
    const QStringList filters{mask.isEmpty() ? QStringLiteral("*") : mask};
    QSet<QString> visited;
    scan(folder, filters, names, afterEach, visited);
}

QStringList OrderLines(const QByteArray &bytes)
{
    QString text = xr::platform::decode(bytes, xr::platform::CodePage::Win1251);
    // CR LF is replaced first; replacing lone CRs first would turn every CR LF into two line ends
    // and an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    return lines;
}

OrderHeader ParseOrderHeader(const QStringList &lines)
{
    static const QString numberMark = QStringLiteral("Приказ № ");
    static const QString dateMark = QStringLiteral(" от ");
    static const QString dateEnd = QStringLiteral(" г. В связи");
    OrderHeader h;
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(numberMark);
        if (at >= 0) {
            // Fewer than eight characters are taken when the line ends sooner.
            h.number = line.mid(at + numberMark.size(), 8);
            break;
        }
    }
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(dateMark);
        if (at < 0)
            continue;
        const qsizetype start = at + dateMark.size();
        // The end marker is searched from the line's start, not after " от ", so an earlier one
        // gives end < start, the date stays empty and the search still stops at this line. If " от
        // " ends at 20 and the marker's blank is at 27, the date is characters 20..27: eight,
        // including the blank.
        const qsizetype end = line.indexOf(dateEnd); // the blank before "г. В связи"
        if (end >= start)
            h.date = line.mid(start, end - start + 1);
        break;
    }
    return h;
}

std::optional<OrderHeader> ReadOrderHeader(const QString &hostPath)
{
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the head is read, so the time spent on a long file stays bounded.
    const QByteArray head = f.read(MaxHeaderBytes);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return ParseOrderHeader(OrderLines(head));
}

QString UnreadableMessage(const QString &fileName)
{
    return QStringLiteral("Не могу прочитать файл приказа ") + fileName;
}

QString TooLargeMessage(const QString &fileName)
{
    return QStringLiteral("Файл ") + fileName + QStringLiteral(" слишком велик для приказа (больше %1 МБ), он не открыт.")
                                                     .arg(MaxOrderBytes >> 20);
}

QString OrderKey(const QString &fileName) { return fileName.left(8); }

QStringList HeaderCells()
{
    return {QStringLiteral("№:"), QStringLiteral("Приказ:"), QStringLiteral("Поступлен."), QStringLiteral("Дата:")};
}

QStringList RowCells(int i, const QString &fileName, const OrderHeader &header)
{
    return {QString::number(i), header.number, OrderKey(fileName), header.date};
}

FindResult FindNext(const QStringList &lines, const QString &s, int p)
{
    FindResult r;
    const QString needle = lowered(s);
    // Each line is tested on its own, so an empty text or one that spans a line break counts as
    // not found and the position resets.
    bool anywhere = false;
    if (!needle.isEmpty())
        for (const QString &line : lines)
            if (lowered(line).contains(needle)) {
                anywhere = true;
                break;
            }
    if (!anywhere)
        return r; // not found; the position goes back to 0
    const QString text = lowered(lines.join(QLatin1String("\r\n")));
    // A position past the end of the text finds nothing.
    const qsizetype at = p <= text.size() ? QStringView(text).mid(p).indexOf(needle) : -1;
    // p - 1 stands for "not found after p" so the single test below covers it.
    const int cursor = at < 0 ? p - 1 : p + int(at);
    if (cursor < p)
        return r; // nothing after p: the next search starts from the top
    r.found = true;
    r.start = cursor;
    // lowered keeps one character for one, so the length of s is also the occurrence's length in
    // the text.
    r.length = int(s.size());
    r.nextPosition = cursor + r.length + 1; // one past the end: an occurrence right after it is passed over
    return r;
}

QString NotFoundMessage(const QString &s)
{
    return QStringLiteral("Текст \"") + s + QStringLiteral("\" не найден.");
}

// Example: lines "ab", "cd" give "ab\r\ncd". Offset 4 ("c") passes line one (end 2), so crlfStart
// becomes 4 and plainStart 3; line two holds it, and the result is 3, "c" in "ab\ncd". Offset 3
// (the LF of CR LF) gives 3 + (3 - 4) = 2, the "\n".
int PlainOffset(const QStringList &lines, int offset)
{
    int crlfStart = 0; // offset of the current line in the CR LF text
    int plainStart = 0;
    for (const QString &line : lines) {
        const int end = crlfStart + int(line.size());
        if (offset <= end)
            break;
        // Each line end is two characters (CR LF) in one text and one ("\n") in the other.
        crlfStart = end + 2;
        plainStart += int(line.size()) + 1;
    }
    return plainStart + (offset - crlfStart);
}

} // namespace xr::orders
