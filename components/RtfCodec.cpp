#include "RtfCodec.h"

#include <QTextDocument>

namespace xr::rtf {

bool ReadRtf(const QByteArray &rtf, QTextDocument &doc)
{
    doc.clear();
    return rtf.startsWith("{\\rtf");
}

QByteArray WriteRtf(const QTextDocument &doc)
{
    Q_UNUSED(doc);
    return QByteArray("{\\rtf1\\ansi\\ansicpg1251\n}");
}

} // namespace xr::rtf
