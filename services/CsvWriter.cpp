/*
 * The functions nest: CsvDocument builds each line with CsvLine, which passes each field through
 * CsvField.
 */
#include "CsvWriter.h"

namespace xr::services {

QString CsvField(const QString &value)
{
    bool quote = false;
    for (const QChar c : value)
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote)
        return value;
    // Only fields that need it are quoted. For example, a"b;c becomes "a""b;c", with the inner
    // quote doubled and the whole field wrapped.
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += u';';
        line += CsvField(fields[i]);
    }
    return line;
}

QByteArray CsvDocument(const QList<QStringList> &lines)
{
    QString text;
    for (const QStringList &l : lines)
        text += CsvLine(l) + QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace xr::services
