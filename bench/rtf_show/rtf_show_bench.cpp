// Showing a message with a 1 MB RTF body, as the mailbox does: the body is read into
// the read-only rich-text pane's document, the pane is painted and the whole body laid
// out. The RTF is what an
// office editor on a Russian system writes: code page 1251 escapes, a bold word and a
// coloured word in every paragraph. Bound: 0.2 s.
#include "RtfCodec.h"

#include <QTextEdit>
#include <QAbstractTextDocumentLayout>
#include <benchmark/benchmark.h>

#include "CodePage.h"

namespace {

QByteArray escaped(const QString &text)
{
    QByteArray out;
    const QByteArray bytes = *xr::platform::encode(text, xr::platform::CodePage::Win1251);
    for (const char c : bytes) {
        if (uchar(c) < 0x80) {
            out += c;
        } else {
            out += "\\'" + QByteArray::number(uchar(c), 16);
        }
    }
    return out;
}

QByteArray oneMegabyteBody()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}"
                     "{\\f1\\froman\\fcharset204 Times New Roman;}}\r\n"
                     "{\\colortbl ;\\red192\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    const QByteArray sentence = escaped(QStringLiteral(
        "Просим до конца недели сверить остатки по складу и сообщить о расхождениях в центральный офис. "));
    const QByteArray bold = escaped(QStringLiteral("Внимание:"));
    const QByteArray red = escaped(QStringLiteral("срочно"));
    for (int n = 1; rtf.size() < (1 << 20); ++n) {
        rtf += "\\b " + bold + "\\b0  " + sentence + "{\\cf1\\i " + red + "}, " + sentence + sentence;
        rtf += "\\f1 \\u8470? " + QByteArray::number(n) + "\\f0\\par\r\n";
    }
    return rtf + "}\r\n";
}

void BM_ShowRtfBody(benchmark::State &state)
{
    const QByteArray rtf = oneMegabyteBody();
    QTextEdit pane;
    pane.setReadOnly(true);
    pane.resize(930, 480);
    pane.show();
    for (auto _ : state) {
        xr::rtf::ReadRtf(rtf, *pane.document());
        pane.viewport()->repaint(); // the first screen painted
        // and the whole body laid out, as the scroll bar needs it
        benchmark::DoNotOptimize(pane.document()->documentLayout()->documentSize());
    }
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["paragraphs"] = pane.document()->blockCount();
    state.counters["bound_s"] = 0.2;
}
BENCHMARK(BM_ShowRtfBody)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// For comparison: the reading alone, into a document that no view shows.
void BM_ReadRtfOnly(benchmark::State &state)
{
    const QByteArray rtf = oneMegabyteBody();
    for (auto _ : state) {
        QTextDocument doc;
        xr::rtf::ReadRtf(rtf, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_ReadRtfOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
