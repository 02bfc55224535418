// The RTF reader on any input; what it reads is written again and must read back to
// the same text (the writer is exercised on whatever the reader can produce).
#include "RtfCodec.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {
QString textOf(const QTextDocument &doc)
{
    QString s;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        s += b.text() + QLatin1Char('\n');
    return s;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the text document
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    if (!xr::rtf::ReadRtf(in, doc))
        return 0;
    const QByteArray out = xr::rtf::WriteRtf(doc);
    QTextDocument back;
    if (!xr::rtf::ReadRtf(out, back) || textOf(back) != textOf(doc)) {
        std::fprintf(stderr, "round trip changed the text:\n%s\n---- read:\n%s\n---- read back:\n%s\n", out.constData(),
                     textOf(doc).toUtf8().constData(), textOf(back).toUtf8().constData());
        std::abort();
    }
    return 0;
}
