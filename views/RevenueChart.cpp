/*
 * Builds the revenue window: two date pickers, a chart view with a "no data" label sharing its
 * place, a notes line and buttons for saving and closing. A date change restarts Timer1.
 * Timer1Timer checks the period, reads the cash book through DBF, groups it into revenue_ by
 * register and day, and calls Draw, which swaps in a freshly built chart. revenue_, shownFrom_ and
 * shownTo_ hold the last period drawn. BarTooltip and both save commands read only these, so a
 * saved file matches the drawn chart, not dates edited after it.
 */
#include "RevenueChart.h"

#include "CsvWriter.h"
#include "FormKit.h"
#include "Money.h"
#include "ReportDialogs.h"
#include "ReportFiles.h"
#include "ShowMessage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

namespace rv = xr::views;

TRevenueChart::TRevenueChart(QWidget *parent) : QWidget(parent)
{
    using namespace xr::form;
    Window(this, "RevenueChart", rv::RevenueTitle);
    DateFrom = DatePicker(this, "DateFrom", QStringLiteral("с:"));
    DateTo = DatePicker(this, "DateTo", QStringLiteral("по:"));
    Chart = new QChartView(this);
    Name(Chart, "Chart", rv::RevenueTitle);
    Chart->setRenderHint(QPainter::Antialiasing);
    NoData = LiveLabel(this, "NoData", rv::NoRevenueData);
    NoData->setAlignment(Qt::AlignCenter);
    NoData->hide();
    Notes = LiveLabel(this, "Notes", QString());
    SavePng = Button(this, "SavePng", QStringLiteral("PNG..."));
    SaveCsv = Button(this, "SaveCsv", QStringLiteral("CSV..."));
    Close = Button(this, "Close", QStringLiteral("Закрыть"));
    Timer1 = Timer(this, "Timer1", 50, false, true);

    auto *top = new QHBoxLayout;
    // Each label takes its text from the picker's accessible name and is its buddy, so the label's
    // mnemonic moves focus to that picker.
    for (QDateEdit *d : {DateFrom, DateTo}) {
        auto *label = new QLabel(d->accessibleName(), this);
        label->setBuddy(d);
        top->addWidget(label);
        top->addWidget(d);
    }
    top->addStretch(1);
    top->addWidget(SavePng);
    top->addWidget(SaveCsv);
    top->addWidget(Close);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    // Chart and NoData both get stretch 1 in the same column; Draw shows exactly one of them, so
    // the visible one takes the free height.
    v->addWidget(Chart, 1);
    v->addWidget(NoData, 1);
    v->addWidget(Notes);
    resize(900, 560);

    connect(Timer1, &QTimer::timeout, this, &TRevenueChart::Timer1Timer);
    // A changed period is drawn once the user pauses (the timer starts again with each change).
    connect(DateFrom, &QDateEdit::dateChanged, Timer1, qOverload<>(&QTimer::start));
    connect(DateTo, &QDateEdit::dateChanged, Timer1, qOverload<>(&QTimer::start));
    connect(SavePng, &QPushButton::clicked, this, &TRevenueChart::SavePngClick);
    connect(SaveCsv, &QPushButton::clicked, this, &TRevenueChart::SaveCsvClick);
    // Closing only hides the window; the widget, its last chart and revenue_ stay for the next
    // OpenFromMenu.
    connect(Close, &QPushButton::clicked, this, &QWidget::hide);
}

void TRevenueChart::OpenFromMenu()
{
    const QDate today = QDate::currentDate();
    // With signals blocked, the two setDate calls do not each restart Timer1; the single explicit
    // start below triggers one load. From today-29 to today is 30 days counting both ends.
    const QSignalBlocker a(DateFrom), b(DateTo);
    DateFrom->setDate(today.addDays(-29));
    DateTo->setDate(today);
    xr::form::ShowAndRaise(this);
    Timer1->start();
}

void TRevenueChart::Timer1Timer()
{
    // Stopped first so that nothing else is pending until the next date change.
    Timer1->stop();
    const QDate from = DateFrom->date(), to = DateTo->date();
    const QString problem = rv::RevenuePeriodProblem(from, to);
    // On a bad period only the message appears; revenue_, the shown dates and the chart keep the
    // last valid drawing.
    if (!problem.isEmpty()) {
        ShowMessage(problem, this);
        return;
    }
    const xr::services::CashBookRead read = xr::services::ReadCashBook(DBF);
    revenue_ = rv::RevenueByDay(read.entries, from, to);
    shownFrom_ = from;
    shownTo_ = to;
    QStringList notes = rv::RevenueNotes(revenue_);
    // A table that would not open is the first note; a partial read is added after the notes on
    // left-out entries.
    if (!read.opened)
        notes.prepend(QStringLiteral("Не могу открыть БД base\\kassbook.dbf"));
    else if (!read.error.isEmpty())
        notes << QStringLiteral("Кассовая книга прочитана не полностью: ") + read.error;
    Notes->setText(notes.join(QStringLiteral("; ")));
    Draw();
}

QString TRevenueChart::BarTooltip(int registerIndex, int dayIndex) const
{
    // The hover handler passes indexOf of the set, which is -1 for a set not in the series;
    // out-of-range indices give an empty tooltip instead of indexing revenue_.
    if (registerIndex < 0 || registerIndex >= revenue_.registers.size() || dayIndex < 0 ||
        size_t(dayIndex) >= revenue_.days.size())
        return QString();
    return rv::RevenueTooltip(revenue_.registers[registerIndex], revenue_.days[size_t(dayIndex)],
                              revenue_.kopecks[size_t(registerIndex)][size_t(dayIndex)]);
}

void TRevenueChart::Draw()
{
    // A new chart is built on every draw and swapped in at the end, so series, axes and the hover
    // connection never accumulate.
    auto *chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia)); // roubles with grouped digits
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *series = new QBarSeries(chart);
    series->setBarWidth(0.8); // of a day's group
    // Largest single bar in kopecks over all registers and days; it sets the top of the rouble
    // axis.
    qint64 top = 0;
    for (qsizetype r = 0; r < revenue_.registers.size(); ++r) {
        auto *set = new QBarSet(revenue_.registers[r], series);
        QList<qreal> values;
        values.reserve(qsizetype(revenue_.days.size()));
        for (qint64 k : revenue_.kopecks[size_t(r)]) {
            values << qreal(k) / 100.0; // drawing only; sums stay in kopecks
            top = std::max(top, k);
        }
        set->append(values);
        series->append(set);
    }
    chart->addSeries(series);
    auto *days = new QBarCategoryAxis(chart);
    QStringList labels;
    for (const QDate &d : revenue_.days)
        labels << d.toString(QStringLiteral("dd.MM"));
    days->append(labels);
    // For example, 30 days are drawn turned by -90 degrees, while 14 or fewer stay upright.
    days->setLabelsAngle(labels.size() > 14 ? -90 : 0); // upright dates do not fit side by side
    // Beyond two months the dates would run into each other: the title names the period
    // and each bar's tooltip its day.
    days->setLabelsVisible(labels.size() <= 62);
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);
    auto *roubles = new QValueAxis(chart);
    roubles->setLabelFormat(QStringLiteral("%.0f"));
    roubles->setTitleText(QStringLiteral("руб."));
    // Five percent headroom above the tallest bar, at least 1: top 150000 kopecks gives 0..1575
    // roubles before nice rounding; with no revenue the range is 0..1.
    roubles->setRange(0, std::max<qreal>(1.0, qreal(top) / 100.0 * 1.05));
    roubles->applyNiceNumbers();
    chart->addAxis(roubles, Qt::AlignLeft);
    series->attachAxis(roubles);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(QStringLiteral("%1 с %2 по %3")
                        .arg(rv::RevenueTitle, xr::services::ReportDate(shownFrom_), xr::services::ReportDate(shownTo_)));
    connect(series, &QBarSeries::hovered, this, [this, series](bool status, int index, QBarSet *set) {
        if (status)
            QToolTip::showText(QCursor::pos(), BarTooltip(int(series->barSets().indexOf(set)), index), Chart);
        else
            QToolTip::hideText();
    });

    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap.
    QChart *old = Chart->chart();
    Chart->setChart(chart);
    delete old;
    // hasData decides whether the chart or the "no data" label is shown.
    const bool data = revenue_.hasData();
    Chart->setVisible(data);
    NoData->setVisible(!data);
}

void TRevenueChart::SavePngClick()
{
    SaveReportAs(this, rv::RevenueFileName(shownFrom_, shownTo_, QStringLiteral("png")),
                 QStringLiteral("PNG (*.png)"), [this](QString *problem) -> std::optional<QByteArray> {
                     QByteArray png;
                     QBuffer buffer(&png);
                     buffer.open(QIODevice::WriteOnly);
                     // The picture is of whichever of the two is visible, so a period without data
                     // saves the label.
                     QWidget *shown = !Chart->isHidden() ? static_cast<QWidget *>(Chart) : NoData;
                     if (!shown->grab().save(&buffer, "PNG")) {
                         *problem = QStringLiteral("Не могу сохранить изображение диаграммы");
                         return std::nullopt;
                     }
                     return png;
                 });
}

void TRevenueChart::SaveCsvClick()
{
    // The CSV is made from revenue_ before the dialog opens, so it holds the drawn period even if
    // the dates were edited since.
    const QByteArray csv = xr::services::CsvDocument(rv::RevenueCsvLines(revenue_));
    SaveReportAs(this, rv::RevenueFileName(shownFrom_, shownTo_, QStringLiteral("csv")),
                 QStringLiteral("CSV (*.csv)"), [&](QString *) -> std::optional<QByteArray> { return csv; });
}
