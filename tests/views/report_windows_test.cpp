// The views' reports driven by element name: the statistics windows saved as CSV, and
// the revenue chart over a cash book: bars, tooltip, "Нет данных за период", PNG and CSV.
#include "FormKit.h"
#include "ReportDialogs.h"
#include "ReportTools.h"
#include "RevenueChart.h"
#include "ShowMessage.h"
#include "TStringGrid.h"
#include "Unit3.h"
#include "Unit4.h"
#include "ViewTables.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Looks up a child by object name. A missing element fails the test with its name and returns
// null.
template <class T>
T *element(QWidget *window, const char *name)
{
    T *e = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}

// A store folder with the documents folder, every message and save dialog answered.
class ReportWindows : public viewtest::InStore {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the current folder is already the store when docs_ is
        // taken from it.
        viewtest::InStore::SetUp();
        docs_ = QDir::current().filePath("docs");
        // Points XR_DOCUMENTS_DIR at the docs folder inside the store, so saved reports land in
        // the temporary folder.
        env_.set(docs_.toStdString());
        // Every message is recorded instead of shown, and the hook answers false.
        SetMessageHook([this](const QString &m, bool) {
            messages_ << m;
            return false;
        });
        // Every save dialog accepts the suggested path unchanged, so each file goes where the
        // program proposes and the proposal is recorded.
        SetSaveFileHook([this](const QString &suggested) {
            suggested_ << suggested;
            return suggested;
        });
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are cleared before it goes away and before the
        // old folder comes back.
        SetSaveFileHook({});
        SetMessageHook({});
        viewtest::InStore::TearDown();
    }
    QString docs_;
    dbftest::EnvGuard env_{"XR_DOCUMENTS_DIR", std::nullopt};
    QStringList messages_, suggested_;
};

// Today's date in the dd.MM.yyyy form that the saved file names use.
QString today() { return QDate::currentDate().toString("dd.MM.yyyy"); }

} // namespace

TEST_F(ReportWindows, StatisticsSavedAsShown)
{
    // The expected rows below show identifier 12000042 going to register 2 with number 42, and
    // status "1" shown as "Отправлен". Identifier 1200ab07 also lands in register 2, with a blank
    // number and a blank status.
    viewtest::WriteUpload({{"12000042", "05.12.06", "1"}, {"1200ab07", "06.12.06", "0"}, {"14000100", "07.12.06", "1"}});
    // Per register, state "2" and "3" show as "Загружено", while "1" and an empty state show
    // nothing.
    viewtest::WriteDownload({{"ПС000042", "05.12.06", "2", "1", "3", ""}});
    TForm3 reports;
    TForm4 receipts;
    const struct {
        TStatisticsForm *window;
        const char *file;
        QList<QStringList> rows;
    } cases[] = {
        {&reports,
         "Статистика отчетов",
         {{"Касса", "№", "П. №", "Дата", "Статус"},
          {"2", "1", "42", "05.12.2006", "Отправлен"},
          {"2", "2", "", "06.12.2006", ""},
          {"4", "1", "100", "07.12.2006", "Отправлен"}}},
        {&receipts,
         "Статистика поступлений",
         {{"Касса", "№", "Дата", "Статус"},
          {"1", "42", "05.12.2006", "Загружено"},
          {"2", "42", "05.12.2006", ""},
          {"3", "42", "05.12.2006", "Загружено"},
          {"4", "42", "05.12.2006", ""}}},
    };
    for (const auto &c : cases) {
        messages_.clear();
        c.window->OpenFromMenu();
        // The grids are filled before the save, so the CSV reflects loaded data.
        c.window->Button1Click(); // "Обновить": loaded now
        auto *csv = element<QPushButton>(c.window, "StatisticsCsv");
        EXPECT_EQ(csv->text(), "CSV...");
        EXPECT_EQ(csv->accessibleName(), "CSV...");
        QTest::mouseClick(csv, Qt::LeftButton);
        // The file name is the window's report name, a space, today's date and ".csv", inside the
        // docs folder.
        const QString path = QDir(docs_).filePath(QString::fromUtf8(c.file) + " " + today() + ".csv");
        EXPECT_EQ(messages_, QStringList{"Отчет сохранен: " + path});
        // Dates are compared below with what the grids show.
        const int dateCol = c.window == &reports ? 3 : 2;
        QString error;
        const QList<QStringList> cells = CsvCells(path, &error);
        ASSERT_EQ(cells.size(), c.rows.size()) << error.toStdString();
        for (qsizetype r = 0; r < cells.size(); ++r)
            for (qsizetype col = 0; col < cells[r].size(); ++col)
                if (col != dateCol || r == 0) {
                    EXPECT_EQ(cells[r][col], c.rows[r][col]) << c.file << " " << r << "," << col;
                }
    }
    // The dates written are those the grids show (as the table component returns them).
    const QList<QStringList> cells = CsvCells(QDir(docs_).filePath("Статистика отчетов " + today() + ".csv"));
    // CSV row 1 is register 2's first line and row 3 is register 4's, so each is compared with
    // column 2, row 1 of that register's grid.
    EXPECT_EQ(cells[1][3], reports.StringGrid2->Cells(2, 1));
    EXPECT_EQ(cells[3][3], reports.StringGrid4->Cells(2, 1));
}

namespace {
// A cash book with the revenue of the last few days for three registers.
void writeRecentBook()
{
    // Dates are relative to today, so the default period covers day(0) and day(2) but not day(40).
    // The entry dated "вчера" is not a date and is counted as skipped.
    const QDate d = QDate::currentDate();
    auto day = [&](int back) { return d.addDays(-back).toString("dd.MM.yyyy"); };
    WriteCashBook("base/kassbook.dbf", {{"ККМ 1", day(2), "21:00:00", "1", "0", "0", "0", "1000,50", "0"},
                                        {"ККМ 2", day(2), "21:00:00", "1", "0", "0", "0", "250", "0"},
                                        {"ККМ 1", day(2), "22:00:00", "2", "0", "0", "0", "0,10", "0"},
                                        {"ККМ 3", day(0), "21:00:00", "1", "0", "0", "0", "12345,67", "0"},
                                        {"ККМ 3", "вчера", "21:00:00", "2", "0", "0", "0", "1", "0"},
                                        {"ККМ 2", day(40), "21:00:00", "2", "0", "0", "0", "777", "0"}});
}
} // namespace

TEST_F(ReportWindows, RevenueChartOfTheLast30Days)
{
    writeRecentBook();
    TRevenueChart w;
    EXPECT_EQ(w.windowTitle(), "Выручка по кассам");
    for (const auto &[name, text] : std::initializer_list<std::pair<const char *, const char *>>{
             {"DateFrom", "с:"}, {"DateTo", "по:"}, {"SavePng", "PNG..."}, {"SaveCsv", "CSV..."}, {"Close", "Закрыть"},
             {"Chart", "Выручка по кассам"}})
        EXPECT_EQ(element<QWidget>(&w, name)->accessibleName(), QString::fromUtf8(text)) << name;
    // Opening sets the period to today minus 29 through today, which is 30 days. The chart is
    // drawn after Timer1 stops, hence the two waits.
    w.OpenFromMenu();
    EXPECT_EQ(w.DateFrom->date(), QDate::currentDate().addDays(-29));
    EXPECT_EQ(w.DateTo->date(), QDate::currentDate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Chart->chart() && !w.Chart->chart()->series().isEmpty(); }));

    auto *series = qobject_cast<QBarSeries *>(w.Chart->chart()->series().first());
    ASSERT_NE(series, nullptr);
    QStringList legend;
    for (QBarSet *set : series->barSets())
        legend << set->label();
    EXPECT_EQ(legend, (QStringList{"ККМ 1", "ККМ 2", "ККМ 3"}));
    EXPECT_EQ(series->barSets()[0]->count(), 30);
    // Bar 27 is two days back (29 - 2): 1000,50 + 0,10 for ККМ 1.
    EXPECT_DOUBLE_EQ(series->barSets()[0]->at(27), 1000.60);
    EXPECT_DOUBLE_EQ(series->barSets()[2]->at(29), 12345.67);
    EXPECT_FALSE(w.Chart->isHidden());
    EXPECT_TRUE(w.NoData->isHidden());
    EXPECT_EQ(w.Notes->text(), "Пропущено записей с неверной датой: 1");
    // Set 2 is ККМ 3 and bar 29 is today. The amount uses space-separated thousands and two
    // decimals.
    EXPECT_EQ(w.BarTooltip(2, 29), "ККМ 3, " + today() + ": 12 345,67 руб.");
    // Hovering the bar shows the same text as a tooltip.
    emit series->hovered(true, 29, series->barSets()[2]);
    EXPECT_EQ(QToolTip::text(), "ККМ 3, " + today() + ": 12 345,67 руб.");

    // CSV: one line per day, sums as computed here.
    QTest::mouseClick(w.SaveCsv, Qt::LeftButton);
    const QString from = QDate::currentDate().addDays(-29).toString("dd.MM.yyyy");
    const QString csvPath = QDir(docs_).filePath("Выручка по кассам " + from + "-" + today() + ".csv");
    ASSERT_EQ(messages_, QStringList{"Отчет сохранен: " + csvPath});
    const QList<QStringList> cells = CsvCells(csvPath);
    // One header line plus one line for each of the 30 days.
    ASSERT_EQ(cells.size(), 31);
    EXPECT_EQ(cells[0], (QStringList{"Дата", "ККМ 1", "ККМ 2", "ККМ 3"}));
    for (int d = 0; d < 30; ++d) {
        const QDate day = QDate::currentDate().addDays(-29 + d);
        QStringList expected{day.toString("dd.MM.yyyy"), "0", "0", "0"};
        // CSV sums drop trailing zeros, as in "1000,6" and "250".
        if (d == 27)
            expected = {expected[0], "1000,6", "250", "0"}; // 1000,50 + 0,10
        if (d == 29)
            expected[3] = "12345,67";
        EXPECT_EQ(cells[d + 1], expected) << d;
    }

    // PNG: the chart as shown.
    messages_.clear();
    QTest::mouseClick(w.SavePng, Qt::LeftButton);
    const QString pngPath = QDir(docs_).filePath("Выручка по кассам " + from + "-" + today() + ".png");
    EXPECT_EQ(messages_, QStringList{"Отчет сохранен: " + pngPath});
    const QImage png(pngPath);
    EXPECT_FALSE(png.isNull());
    // The PNG is rendered at the widget's size in physical pixels.
    EXPECT_EQ(png.size(), w.Chart->size() * w.Chart->devicePixelRatio());
}

TEST_F(ReportWindows, RevenueChartWithoutDataSaysSo)
{
    writeRecentBook();
    TRevenueChart w;
    w.OpenFromMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }));
    // Each date change restarts Timer1, so the chart is redrawn only after the pause.
    w.DateFrom->setDate(QDate(2001, 1, 1)); // a changed period is drawn after a pause
    w.DateTo->setDate(QDate(2001, 1, 31));
    EXPECT_TRUE(w.Timer1->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }));
    EXPECT_FALSE(w.NoData->isHidden());
    EXPECT_EQ(w.NoData->text(), "Нет данных за период");
    EXPECT_TRUE(w.Chart->isHidden());
    // Shown() is the revenue currently drawn; January 2001 has no entries in the book.
    EXPECT_FALSE(w.Shown().hasData());

    // First day after the last: no days at all, still said so.
    w.DateFrom->setDate(QDate(2001, 2, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }));
    EXPECT_FALSE(w.NoData->isHidden());
    EXPECT_TRUE(w.Shown().days.empty());

    // Longer than the chart shows: a message, the chart stays as it was.
    w.DateFrom->setDate(QDate(1990, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }));
    EXPECT_EQ(messages_, QStringList{"Слишком длинный период: не более 731 дней"});
    EXPECT_TRUE(messages_.size() == 1);

    // No cash book at all: said under the chart.
    messages_.clear();
    // Without a cash book, the open error goes to the notes under the chart, and no message box is
    // shown.
    QFile::remove("base/kassbook.dbf");
    w.DateFrom->setDate(QDate(2001, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }));
    EXPECT_EQ(w.Notes->text(), "Не могу открыть БД base\\kassbook.dbf");
    EXPECT_FALSE(w.NoData->isHidden());
    EXPECT_TRUE(messages_.isEmpty());
}
