// The group "Отчет" of the cash book window driven by element name: the report of a
// period saved as PDF and CSV and printed, read back by pdftotext, Python's csv module
// and LibreOffice; the documents folder missing or read-only; the cash book missing.
#include "DbfFixture.h"
#include "Gvar.h"
#include "ReportDialogs.h"
#include "ReportTools.h"
#include "ShowMessage.h"
#include "kass_book.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Looks a child up by object name; a missing one is recorded as a test failure and null is
// returned.
template <class T> T *element(QWidget *w, const char *name)
{
    T *e = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}

// A 100-character value that is not an amount, used to check wrapping and that nothing is cut.
const QString Hundred = QString(99, QChar(u'Щ')) + "!";

// A store with three registers and a cash book of December 2006; the documents folder
// is XR_DOCUMENTS_DIR; every message and every save dialog is answered by the test.
class CashBookReportWindow : public ::testing::Test {
protected:
    // Each test runs in a fresh store folder holding config.ini and a cash book. Settings changed
    // here are saved first and put back in TearDown.
    void SetUp() override
    {
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        QDir().mkdir("base");
        ASSERT_TRUE(dbftest::writeAll("config.ini", "[POS]\r\nNPOS=3\r\n"));
        oldProgram_ = Settings().ProgramFolder;
        Settings().ProgramFolder = store_.path() + "/";
        oldStore_ = Settings().Mag[1];
        Settings().Mag[1].Name = "Магазин «Уют»";
        // Eight records: ККМ 2 has one ISO date that does not read under the default format, ККМ 3
        // has two values that are not amounts, and the November record falls outside the period
        // set below.
        WriteCashBook("base/kassbook.dbf",
                      {{"ККМ 2", "05.12.2006", "21:00:00", "7", "100", "0", "50", "100", "0"},
                       {"ККМ 1", "05.12.2006", "20:00:00", "11", "1000", "0", "0", "1000", "0"},
                       {"ККМ 1", "04.12.2006", "20:00:00", "10", "0", "0", "0", "0,10", "0"},
                       {"ККМ 1", "06.12.2006", "20:00:00", "12", "1012,5", "2,5", "0", "10,25", "0"},
                       {"ККМ 2", "2006-12-06", "21:00:00", "8", "0", "0", "0", "5", "0"},
                       {"ККМ 3", "07.12.2006", "21:00:00", "1", "0", "0", "0", "12a", "0"},
                       {"ККМ 3", "08.12.2006", "21:00:00", "2", "0", "0", "0", Hundred, "0"},
                       {"ККМ 1", "01.11.2006", "20:00:00", "9", "0", "0", "0", "999", "0"}});
        docs_ = store_.filePath("Документы");
        // Points the documents folder at a path that does not exist yet, so saving must create it.
        docsEnv_.set(docs_.toStdString());
        SetMessageHook([this](const QString &m, bool) {
            messages_ << m;
            return false;
        });
        // The save dialog answer is answer_ when it is not null, else the suggested path; an empty
        // answer acts as a cancel.
        SetSaveFileHook([this](const QString &suggested) {
            suggested_ << suggested;
            return answer_.isNull() ? suggested : answer_;
        });
        w = std::make_unique<TForm15>();
        w->OpenFromMenu();
        // Waits until loading has finished and all eight records are listed, since opening fills
        // the list asynchronously.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1->isActive() && w->ListBox1->count() == 8; }));
        // Fixes the period to December 2006, replacing the default of the current month.
        w->ReportFrom->setDate(QDate(2006, 12, 1));
        w->ReportTo->setDate(QDate(2006, 12, 31));
    }
    void TearDown() override
    {
        SetSaveFileHook({});
        SetPrinterHook({});
        SetMessageHook({});
        Settings().ProgramFolder = oldProgram_;
        Settings().Mag[1] = oldStore_;
        QDir::setCurrent(old_);
    }
    QString docPath(const char *name) const { return QDir(docs_).filePath(QString::fromUtf8(name)); }
    static QStringList pdfLines(const QString &path)
    {
        QStringList out;
        for (QString l : PdfText(path).split('\n'))
            if (!(l = l.simplified()).isEmpty())
                out << l;
        return out;
    }

    QTemporaryDir store_;
    QString old_, oldProgram_, docs_;
    TMagazin oldStore_;
    // Starts with the variable unset; SetUp and the tests set it later.
    dbftest::EnvGuard docsEnv_{"XR_DOCUMENTS_DIR", std::nullopt};
    QStringList messages_, suggested_;
    QString answer_; // null: take the suggested path
    std::unique_ptr<TForm15> w;
};

} // namespace

TEST_F(CashBookReportWindow, GroupBelowTheEntryControlsWithItsDefaults)
{
    auto *group = element<QGroupBox>(w.get(), "ReportGroup");
    EXPECT_EQ(group->title(), "Отчет");
    EXPECT_EQ(group->accessibleName(), "Отчет");
    const struct {
        const char *name, *accessible;
    } named[] = {{"ReportFrom", "с:"}, {"ReportTo", "по:"}, {"ReportKkm", "Касса:"},
                 {"ReportPrint", "Печать..."}, {"ReportPdf", "PDF..."}, {"ReportCsv", "CSV..."}};
    for (const auto &n : named)
        EXPECT_EQ(element<QWidget>(group, n.name)->accessibleName(), QString::fromUtf8(n.accessible)) << n.name;
    EXPECT_EQ(element<QPushButton>(group, "ReportPdf")->text(), "PDF...");
    // Below every described control.
    for (const char *described : {"Button1", "Button2", "Button3", "LabeledEdit2", "ComboBox1"}) {
        QWidget *c = element<QWidget>(w.get(), described);
        // The group's top edge, in window coordinates, must be at or below each control's bottom
        // edge.
        EXPECT_GE(group->mapTo(w.get(), QPoint(0, 0)).y(), c->mapTo(w.get(), QPoint(0, c->height())).y()) << described;
    }
    QStringList entries;
    for (int i = 0; i < w->ReportKkm->count(); ++i)
        entries << w->ReportKkm->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Все кассы", "ККМ 1", "ККМ 2", "ККМ 3"}));
    EXPECT_EQ(w->ReportKkm->currentIndex(), 0);

    // Opening the window again: this month up to today, the chosen register kept.
    w->ReportKkm->setCurrentIndex(2);
    // Reopening resets the period to the first of this month through today but keeps the register
    // choice.
    w->OpenFromMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1->isActive(); }));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w->ReportFrom->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->ReportTo->date(), today);
    EXPECT_EQ(w->ReportKkm->currentText(), "ККМ 2");
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

// ККМ 1 sums to 2012,50 start, 2,50 returns and 1010,35 revenue. ККМ 2 keeps only report 7, as its
// ISO-dated record is skipped. ККМ 3 sums to zero because neither value is an amount. The grand
// total of revenue is 1010,35 + 100 = 1110,35.
TEST_F(CashBookReportWindow, PdfOfAllRegistersInRowOrderWithExactTotals)
{
    ASSERT_FALSE(QFileInfo::exists(docs_));
    QTest::mouseClick(w->ReportPdf, Qt::LeftButton);
    const QString path = docPath("Кассовая книга 01.12.2006-31.12.2006.pdf");
    EXPECT_EQ(suggested_, QStringList{path}) << "in the documents folder, created when missing";
    EXPECT_EQ(messages_, QStringList{"Отчет сохранен: " + path});
    const QStringList lines = pdfLines(path);
    ASSERT_FALSE(lines.isEmpty());
    QStringList table;
    bool inTable = false;
    for (const QString &l : lines) {
        // The table begins at its heading row; page footer lines are skipped.
        inTable = inTable || l.startsWith("Касса Дата");
        if (inTable && !l.startsWith("Страница"))
            table << l;
    }
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Кассовая книга", "Магазин «Уют»", "Касса: все кассы", "с 01.12.2006 по 31.12.2006"}));
    // The heading row wraps in narrow columns; the rows below it read whole.
    QStringList rows = table.filter(QRegularExpression("^(ККМ|Итого)"));
    for (QString &r : rows)
        r.replace(QRegularExpression(" Щ+$"), " Щ");
    EXPECT_EQ(rows, (QStringList{
                        "ККМ 1 04.12.2006 20:00:00 10 0 0 0 0,10",
                        "ККМ 1 05.12.2006 20:00:00 11 1000 0 0 1000",
                        "ККМ 1 06.12.2006 20:00:00 12 1012,5 2,5 0 10,25",
                        "Итого ККМ 1 2012,50 2,50 0,00 1010,35",
                        "ККМ 2 05.12.2006 21:00:00 7 100 0 50 100",
                        "Итого ККМ 2 100,00 0,00 50,00 100,00",
                        "ККМ 3 07.12.2006 21:00:00 1 0 0 0 12a *",
                        "ККМ 3 08.12.2006 21:00:00 2 0 0 0 Щ", // a 100-character value wraps in its cell
                        "Итого ККМ 3 0,00 0,00 0,00 0,00",
                        "Итого 2112,50 2,50 50,00 1110,35",
                    }))
        << lines.join('\n').toStdString();
    const QString text = lines.join('\n');
    // 99 letters in the whole text show the long value was wrapped, not truncated.
    EXPECT_EQ(text.count(QChar(u'Щ')), 99) << "a 100-character value is shown whole";
    EXPECT_TRUE(text.contains("Пропущено записей с неверной датой: 1"));
    EXPECT_TRUE(text.contains("* значение не является суммой и не вошло в итоги"));
    EXPECT_TRUE(text.contains("Страница 1 из 1"));
}

TEST_F(CashBookReportWindow, CsvOfOneRegisterCellForCellAndInLibreOffice)
{
    w->ReportKkm->setCurrentIndex(3); // ККМ 3
    QTest::mouseClick(w->ReportCsv, Qt::LeftButton);
    const QString path = docPath("Кассовая книга 01.12.2006-31.12.2006.csv");
    ASSERT_EQ(messages_, QStringList{"Отчет сохранен: " + path});
    const QByteArray bytes = dbftest::readAll(path);
    // The file starts with a UTF-8 byte order mark and uses semicolons; three CR LF endings mean
    // exactly three rows.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Касса;Дата;"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 3);
    const QList<QStringList> expected = {
        {"Касса", "Дата", "Время", "№ отчета", "Необнал. сумма на нач. смены", "Сумма возвратов", "Инкассация", "Выручка"},
        {"ККМ 3", "07.12.2006", "21:00:00", "1", "0", "0", "0", "12a"},
        {"ККМ 3", "08.12.2006", "21:00:00", "2", "0", "0", "0", Hundred}};
    QString error;
    EXPECT_EQ(CsvCells(path, &error), expected) << error.toStdString();

    // LibreOffice finds the same texts (numbers it may read as numbers).
    QTemporaryDir work;
    const QList<QStringList> calc = LibreOfficeCells(path, work.path(), &error);
    ASSERT_EQ(calc.size(), expected.size()) << error.toStdString();
    for (qsizetype r = 0; r < expected.size(); ++r)
        for (qsizetype c = 0; c < expected[r].size(); ++c)
            if (expected[r][c].contains(QRegularExpression("[^0-9,.:]"))) {
                EXPECT_EQ(calc[r].value(c), expected[r][c]) << r << "," << c;
            }
}

TEST_F(CashBookReportWindow, PrintedThroughThePrintDialog)
{
    const QString out = store_.filePath("printed.pdf");
    int asked = 0;
    // The hook stands in for the print dialog and sends the output to a PDF file, counting each
    // time it is asked.
    SetPrinterHook([&](QPrinter &printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    w->ReportKkm->setCurrentIndex(1);
    QTest::mouseClick(w->ReportPrint, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    const QStringList lines = pdfLines(out);
    EXPECT_TRUE(lines.contains("Касса: ККМ 1"));
    EXPECT_TRUE(lines.contains("Итого 2012,50 2,50 0,00 1010,35")) << lines.join('\n').toStdString();

    // The dialog cancelled: nothing printed, nothing said.
    QFile::remove(out);
    // Returning false acts as a cancelled dialog: no file and no message.
    SetPrinterHook([&](QPrinter &printer) {
        printer.setOutputFileName(out);
        return false;
    });
    QTest::mouseClick(w->ReportPrint, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(messages_.isEmpty());
}

// An empty or reversed period still saves a file, whose name keeps the dates as entered, with the
// reason as a note and no table rows.
TEST_F(CashBookReportWindow, EmptyAndReversedPeriodsAreSaidInTheReport)
{
    const struct {
        QDate from, to;
        const char *file, *note;
    } cases[] = {
        {QDate(2007, 1, 1), QDate(2007, 1, 31), "Кассовая книга 01.01.2007-31.01.2007.pdf", "За период записей нет"},
        {QDate(2006, 12, 31), QDate(2006, 12, 1), "Кассовая книга 31.12.2006-01.12.2006.pdf",
         "Начало периода позже его конца: записей нет"},
    };
    for (const auto &c : cases) {
        messages_.clear();
        w->ReportFrom->setDate(c.from);
        w->ReportTo->setDate(c.to);
        QTest::mouseClick(w->ReportPdf, Qt::LeftButton);
        EXPECT_EQ(messages_, QStringList{"Отчет сохранен: " + docPath(c.file)});
        const QStringList lines = pdfLines(docPath(c.file));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.note))) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter(QRegularExpression("^(ККМ|Итого)")).isEmpty());
    }
}

TEST_F(CashBookReportWindow, NothingWrittenWhereItCannotBeOrWhenCancelled)
{
    // A documents folder this user may not write into.
    const QString ro = ReadOnlyFolder(store_.filePath("ro"));
    docsEnv_.set(ro.toStdString());
    QTest::mouseClick(w->ReportCsv, Qt::LeftButton);
    RestoreFolder(store_.filePath("ro"));
    const QString target = ro + "/Кассовая книга 01.12.2006-31.12.2006.csv";
    EXPECT_EQ(suggested_, QStringList{target});
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith("Не могу сохранить отчет в файл " + target + ": ")) << messages_[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QDir(ro).entryList({"Кассовая книга*"}, QDir::Files | QDir::Hidden).isEmpty()) << "no temporary left";
    docsEnv_.set(docs_.toStdString());

    // Cancelled: no file, no message.
    messages_.clear();
    // An empty answer cancels the save dialog.
    answer_ = "";
    QTest::mouseClick(w->ReportPdf, Qt::LeftButton);
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(docPath("Кассовая книга 01.12.2006-31.12.2006.pdf")));

    // The cash book cannot be opened: its message, no file.
    answer_ = QString();
    QFile::rename("base/kassbook.dbf", "base/kassbook.bak");
    QTest::mouseClick(w->ReportCsv, Qt::LeftButton);
    // The cash book's path is named with a backslash in the message.
    EXPECT_EQ(messages_, QStringList{"Не могу открыть БД base\\kassbook.dbf"});
    EXPECT_FALSE(QFileInfo::exists(docPath("Кассовая книга 01.12.2006-31.12.2006.csv")));
}
