// The mailbox's load timer over 10,000 messages (the list read into the grid, then
// message 1 unpacked and shown), and showing one message whose body is 1 MB of RTF.
// Bounds: 0.2 s each. Then bodies of the shapes that once froze the window: one
// paragraph of 1 MB, 60 MB of zeros packed into 61 KB, 3,000,000 \par (15 MB),
// 1,600,000 \par within the unpacking bound, and the most text and formatting a body
// may build; each shown within 0.5 s and laid out whole within 0.5 s.
#include "BenchFigures.h"
#include "DBF.h"
#include "Gvar.h"
#include "RtfCodec.h"
#include "TStringGrid.h"
#include "TZipArchiver.h"
#include "mail.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A store folder as the current folder, with base\mail_down.dbf of `records` messages.
struct Store {
    QTemporaryDir dir;
    QString old = QDir::currentPath();
    explicit Store(int records)
    {
        QDir::setCurrent(dir.path());
        for (const char *d : {"base", "temp", "mail/download"})
            QDir().mkpath(QLatin1String(d));
        TDBF t;
        t.SetTableName(QStringLiteral("base\\mail_down.dbf"));
        t.AddFieldDefs(QStringLiteral("FILENAME"), fkCharacter, 20, 0);
        t.AddFieldDefs(QStringLiteral("DATE"), fkCharacter, 30, 0);
        t.AddFieldDefs(QStringLiteral("THEME"), fkCharacter, 254, 0);
        t.AddFieldDefs(QStringLiteral("PROCHITAN"), fkCharacter, 1, 0);
        t.AddFieldDefs(QStringLiteral("VLOZHENIE"), fkCharacter, 1, 0);
        t.CreateTable();
        for (int r = 1; r <= records; ++r) {
            t.Append();
            t.SetFieldData(1, QStringLiteral("messg%1.zip").arg(r % 100000, 5, 10, QLatin1Char('0')));
            t.SetFieldData(2, QStringLiteral("05.12.2006 21:15:03"));
            t.SetFieldData(3, QStringLiteral("Изменение цен с понедельника, письмо %1").arg(r));
            t.SetFieldData(4, QStringLiteral("1"));
            t.SetFieldData(5, r % 3 ? QStringLiteral("0") : QStringLiteral("1"));
        }
        t.Post();
        t.Close();
    }
    ~Store() { QDir::setCurrent(old); }

    void package(const QString &name, const QByteArray &rtf)
    {
        TZipArchiver z;
        z.SetFileName(QStringLiteral("mail\\download\\") + name);
        z.OpenArchive(TZipArchiver::TOpenMode::Create);
        z.AddData(QStringLiteral("them.txt"), "subject\r\n");
        z.AddData(QStringLiteral("text.rtf"), rtf);
        z.CloseArchive();
    }
};

// About `bytes` of RTF written by the codec: Cyrillic paragraphs, some of them bold.
QByteArray bigRtf(qsizetype bytes)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QByteArray rtf;
    for (int p = 0; rtf.size() < bytes; ++p) {
        c.insertText(QStringLiteral("Пункт %1. ").arg(p), p % 5 ? QTextCharFormat() : bold);
        c.insertText(QStringLiteral("Просим проверить цены на кассах после загрузки справочника и сообщить о "
                                    "расхождениях до пятницы. Ответственный - заведующий магазином."));
        c.insertBlock();
        if (p % 200 == 199)
            rtf = xr::rtf::WriteRtf(doc);
    }
    return rtf;
}

void report(benchmark::State &state, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["s"] = seconds;
    state.counters["bound_s"] = 0.2;
}

void BM_MailboxFill(benchmark::State &state)
{
    Store store(int(state.range(0)));
    store.package(QStringLiteral("messg00001.zip"), bigRtf(2000));
    TForm12 mailbox;
    mailbox.show();
    for (auto _ : state) {
        mailbox.sg1->SetRowCount(2); // the grid as after a fresh start
        const auto start = std::chrono::steady_clock::now();
        mailbox.Timer1Timer();
        QApplication::processEvents(); // the grid on screen
        report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = mailbox.sg1->RowCount() - 1;
}
BENCHMARK(BM_MailboxFill)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShowMessageWith1MbRtf(benchmark::State &state)
{
    Store store(1);
    const QByteArray rtf = bigRtf(qsizetype(1) << 20);
    store.package(QStringLiteral("messg00001.zip"), rtf);
    TForm12 mailbox;
    mailbox.show();
    mailbox.RefreshList();
    for (auto _ : state) {
        mailbox.RichEdit1->clear();
        const auto start = std::chrono::steady_clock::now();
        mailbox.ShowMessageRow(1);
        QApplication::processEvents();
        report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["chars_shown"] = double(mailbox.RichEdit1->document()->characterCount());
}
BENCHMARK(BM_ShowMessageWith1MbRtf)->UseManualTime()->Unit(benchmark::kMillisecond);

// One paragraph of about 1 MB of RTF: Cyrillic in \'xx escapes, Latin words, a bold word.
QByteArray oneParagraphBody()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20 ";
    while (rtf.size() < (1 << 20))
        rtf += "\\'cf\\'f0\\'ee\\'f1\\'e8\\'ec \\b stock\\b0  check before Friday, ";
    return rtf + "}";
}

QByteArray paragraphsBody(int n)
{
    QByteArray rtf = "{\\rtf1 ";
    rtf.reserve(n * 5 + 16);
    for (int i = 0; i < n; ++i)
        rtf += "\\par ";
    return rtf + "}";
}

// Row 1 shown as a click on it shows it: unpacked, read, painted; then laid out whole
// (which a view does piece by piece between events).
void BM_ShowBody(benchmark::State &state, const char *what, QByteArray (*body)())
{
    Store store(1);
    const QByteArray rtf = body();
    store.package(QStringLiteral("messg00001.zip"), rtf);
    const qint64 packageBytes = QFileInfo(QStringLiteral("mail/download/messg00001.zip")).size();
    TForm12 mailbox;
    mailbox.show();
    mailbox.RefreshList();
    std::vector<double> shown, whole;
    for (auto _ : state) {
        mailbox.RichEdit1->clear();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        mailbox.ShowMessageRow(1);
        mailbox.RichEdit1->viewport()->repaint();
        const auto painted = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mailbox.RichEdit1->document()->documentLayout()->documentSize());
        const auto end = std::chrono::steady_clock::now();
        shown.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
        whole.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    xr::bench::RecordFigure(state, std::string(what) + ", shown", median(shown), 500, "ms", "ms_shown");
    xr::bench::RecordFigure(state, std::string(what) + ", laid out whole", median(whole), 500, "ms", "ms_whole");
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["package_bytes"] = double(packageBytes);
    state.counters["chars_shown"] = double(mailbox.RichEdit1->document()->characterCount());
    state.counters["paragraphs"] = double(mailbox.RichEdit1->document()->blockCount());
}
BENCHMARK_CAPTURE(BM_ShowBody, one_paragraph_1mb, "body: one paragraph of 1 MB", oneParagraphBody)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The most a body may build: 1,000,000 characters without a blank (half of them shown),
// bold every other 100 characters (the formatting runs run out).
BENCHMARK_CAPTURE(BM_ShowBody, worst_within_bounds, "body: 1,000,000 characters, no blank, 20,000 runs", [] {
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 10000; ++i)
        rtf += (i % 2 ? "{\\b " : "{") + QByteArray(100, 'x') + "}";
    return rtf + "}";
})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBody, zeros_60mb, "body: 60 MB of zeros in a small package",
                  [] { return QByteArray(60 << 20, '\0'); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBody, par_3m, "body: 3,000,000 \\par (15 MB)", [] { return paragraphsBody(3000000); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowBody, par_1_6m, "body: 1,600,000 \\par (8 MB, unpacked)", [] { return paragraphsBody(1600000); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
