#include "DocumentRequest.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "ExchangeContract.h"
#include "Paths.h"
#include "Regional.h"

#include <QFile>

namespace xr::documents {

namespace {
const QByteArray CrLf = QByteArrayLiteral("\r\n");

bool storable(const QString &number)
{
    for (QChar c : number)
        if (c == QLatin1Char(';') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return platform::encode(number, platform::CodePage::Win1251).has_value();
}
} // namespace

QString ListLine(const Document &d)
{
    return d.number + QLatin1Char(' ') + d.type + QLatin1Char(' ') + platform::dateToStr(d.date);
}

QString CheckDocument(const Document &d, bool typeChosen, const QList<Document> &listed)
{
    if (d.number.isEmpty())
        return NumberMissing;
    if (!storable(d.number))
        return NumberInvalid;
    if (!typeChosen || d.type.isEmpty())
        return TypeMissing;
    if (listed.contains(d))
        return AlreadyListed;
    return QString();
}

QString FileLine(const Document &d)
{
    return d.number + QLatin1Char(';') + d.type + QLatin1Char(';') + d.date.toString(QStringLiteral("dd.MM.yyyy"));
}

QByteArray ListFile(const QByteArray &earlier, const QList<Document> &documents)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : earlier.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (!l.isEmpty() && !lines.contains(l))
            lines << l;
    }
    for (const Document &d : documents) {
        // CheckDocument let only storable numbers into the list.
        const QByteArray l = platform::encode(FileLine(d), platform::CodePage::Win1251).value_or(QByteArray());
        if (!l.isEmpty() && !lines.contains(l))
            lines << l;
    }
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + CrLf;
    return out;
}

bool WriteDocumentList(const QList<Document> &documents, QString &error)
{
    const QString target = platform::hostPath(exchange::DocumentListRequest);
    QByteArray earlier;
    if (QFile::exists(target)) {
        QFile old(target);
        if (!old.open(QIODevice::ReadOnly)) {
            error = old.errorString();
            return false;
        }
        earlier = old.readAll();
    }
    return services::WriteFileAtomically(target, ListFile(earlier, documents), &error);
}

} // namespace xr::documents
