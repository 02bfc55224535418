/*
 * Runs the cash book window: a list of the book's lines, inputs for one shift's entry, and a group
 * that reports a period to paper, PDF or CSV. OpenFromMenu shows the window and starts Timer1.
 * Timer1's timeout first reloads the window through LoadWindow and then resets the report group's
 * defaults, so the group copies register entries that were just rebuilt. Writing an entry goes
 * through CheckEntry, then AppendEntry, then a full LoadWindow. Each part reads through its own
 * table object: DBF1 for the book, DBF2 for the register lookup and ReportDBF for reports.
 */
#include "kass_book.h"

#include "CashBook.h"
#include "CashBookReport.h"
#include "FormKit.h"
#include "FormLook.h"
#include "ReportDialogs.h"
#include "ShowMessage.h"
#include "UnloadRequest.h"
#include "CsvWriter.h"
#include "Gvar.h"
#include "ReportPdf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPrinter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace cb = xr::cashbook;

TForm15::TForm15(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form15", QStringLiteral("Кассовая Книга"));

    using namespace xr::form;
    ListBox1 = List(this, "ListBox1", windowTitle());
    ComboBox1 = ComboBox(this, "ComboBox1", QStringLiteral("ККМ"));
    DateTimePicker1 = DatePicker(this, "DateTimePicker1", QStringLiteral("Дата:"));
    DateTimePicker2 = TimePicker(this, "DateTimePicker2", QStringLiteral("Время:"));
    Edit1 = Edit(this, "Edit1", QStringLiteral("№ Отчета:"));
    LabeledEdit1 = Edit(this, "LabeledEdit1", QStringLiteral("Необнал. сумма на нач. смены"));
    LabeledEdit1->setReadOnly(true);
    LabeledEdit4 = Edit(this, "LabeledEdit4", QStringLiteral("Сумма возвратов:"));
    LabeledEdit5 = Edit(this, "LabeledEdit5", QStringLiteral("Инкассация:"));
    LabeledEdit2 = Edit(this, "LabeledEdit2", QStringLiteral("Выручка"));
    Button2 = Button(this, "Button2", QStringLiteral("Записать"));
    Button1 = Button(this, "Button1", QStringLiteral("Выход"));
    Button3 = Button(this, "Button3", QStringLiteral("Сброс"));
    // Timer1Timer stops the timer at its first timeout, so the load runs once, from the event
    // loop, after the window is shown.
    Timer1 = Timer(this, "Timer1", 50, false, true);

    // This is connected before BuildReportGroup connects ReportDefaults to the same timeout, so
    // LoadWindow (with ResetRegisters) runs first.
    connect(Timer1, &QTimer::timeout, this, &TForm15::Timer1Timer);
    connect(ComboBox1, &QComboBox::activated, this, &TForm15::ComboBox1Select);
    connect(Button2, &QPushButton::clicked, this, &TForm15::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm15::Button1Click);

    auto *form = new QFormLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox1, DateTimePicker1, DateTimePicker2, Edit1, LabeledEdit1,
                                                       LabeledEdit4, LabeledEdit5, LabeledEdit2})
        form->addRow(w->accessibleName(), w);
    // labelForField finds the label that QFormLayout made from the accessible name, and only the
    // revenue label is shown in red.
    if (auto *revenueLabel = form->labelForField(LabeledEdit2))
        xr::registers::Emphasize(revenueLabel, xr::registers::NoticeRed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addWidget(Button1);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch(1);
    right->addLayout(buttons);
    right->addWidget(BuildReportGroup());
    auto *h = new QHBoxLayout(this);
    h->addWidget(ListBox1, 1);
    h->addLayout(right);
    resize(820, 420);

    Edit1->setText(QStringLiteral("1"));
    for (QLineEdit *e : {LabeledEdit1, LabeledEdit2, LabeledEdit4, LabeledEdit5})
        e->setText(QStringLiteral("0"));
}

void TForm15::OpenFromMenu()
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setTime(QTime::currentTime());
    xr::form::ShowAndRaise(this);
    Timer1->start();
}

// The register entries, put back after every emptying, none of them chosen.
void TForm15::ResetRegisters()
{
    // npos_ is read from config.ini once and then kept, but a result of zero is read again at the
    // next reset.
    if (npos_ == 0)
        npos_ = xr::registers::ReadNpos();
    ComboBox1->clear();
    ComboBox1->addItems(cb::RegisterEntries(npos_));
    // Index -1 leaves no register chosen, which Button2Click turns into an empty kkm.
    ComboBox1->setCurrentIndex(-1);
}

void TForm15::Timer1Timer()
{
    Timer1->stop();
    LoadWindow();
}

void TForm15::LoadWindow()
{
    ListBox1->clear();
    ResetRegisters();
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setTime(QTime::currentTime());
    Edit1->setText(QStringLiteral("1"));
    for (QLineEdit *e : {LabeledEdit1, LabeledEdit2, LabeledEdit4, LabeledEdit5})
        e->setText(QStringLiteral("0"));

    // A book that cannot be opened leaves the list empty and the inputs at their defaults. A read
    // error after opening still shows the lines the listing holds, then the message.
    const cb::Listing listing = cb::LoadCashBook(DBF1);
    if (!listing.opened) {
        ShowMessage(cb::CannotOpen, this);
        return;
    }
    ListBox1->addItems(listing.lines);
    if (!listing.error.isEmpty())
        ShowMessage(listing.error, this);
    ListBox1->setFocus();
    ListBox1->scrollToBottom();
}

void TForm15::ComboBox1Select()
{
    // The defaults are set first, so a failed lookup shows number 1 and start amount 0, not the
    // previous register's values.
    LabeledEdit1->setText(QStringLiteral("0"));
    Edit1->setText(QStringLiteral("1"));
    const cb::Lookup found = cb::LookupRegister(DBF2, ComboBox1->currentText());
    if (!found.opened) {
        ShowMessage(cb::LookupCannotOpen, this);
        return;
    }
    Edit1->setText(found.number);
    LabeledEdit1->setText(found.startAmount);
    if (!found.error.isEmpty())
        ShowMessage(found.error, this);
}

void TForm15::Button2Click()
{
    // Revenue, collection and returns are rewritten through CommaDecimal in the boxes themselves,
    // so what the user sees is what gets checked and stored. The read-only start amount is not
    // rewritten.
    for (QLineEdit *e : {LabeledEdit2, LabeledEdit5, LabeledEdit4})
        e->setText(cb::CommaDecimal(e->text()));
    cb::Entry entry;
    // The index, not the text, decides whether a register is chosen, and no choice gives an empty
    // kkm for CheckEntry to judge.
    entry.kkm = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    entry.date = DateTimePicker1->date();
    entry.time = DateTimePicker2->time();
    entry.number = Edit1->text();
    entry.startAmount = LabeledEdit1->text();
    entry.returns = LabeledEdit4->text();
    entry.collected = LabeledEdit5->text();
    entry.revenue = LabeledEdit2->text();
    const QString problem = cb::CheckEntry(entry);
    if (!problem.isEmpty()) {
        ShowMessage(problem, this);
        return;
    }
    // The new start amount reaches the window only through the record: a failed write
    // leaves the inputs as they were, so a second try does not count the shift twice.
    const cb::Appended appended = cb::AppendEntry(DBF1, cb::RecordValues(entry, *cb::NewStartAmount(entry)));
    if (!appended.opened) {
        ShowMessage(cb::CannotOpen, this);
        return;
    }
    if (!appended.error.isEmpty()) {
        ShowMessage(appended.error, this);
        return;
    }
    // Success reloads everything from the book: the list, the reset inputs and an empty register
    // choice.
    LoadWindow();
}

void TForm15::Button1Click()
{
    // Leaving clears the list and the register choice; LabeledEdit4 and LabeledEdit5 keep their
    // text until the next load.
    ListBox1->clear();
    ResetRegisters();
    Edit1->setText(QStringLiteral("1"));
    LabeledEdit1->setText(QStringLiteral("0"));
    LabeledEdit2->setText(QStringLiteral("0"));
    hide();
}

// ---- The report of a period ---------------------------------------------------------------

namespace {
// The report of what the group asks for, or nullopt with the message in *problem.
std::optional<cb::Report> MakeReport(TDBF &dbf, const cb::ReportRequest &request, QString *problem)
{
    // Each report reads the whole book again, and read.error is passed on so BuildReport can note
    // an incomplete read.
    const xr::services::CashBookRead read = xr::services::ReadCashBook(dbf);
    if (!read.opened) {
        *problem = cb::CannotOpen;
        return std::nullopt;
    }
    return cb::BuildReport(read.entries, request, read.error);
}
} // namespace

QGroupBox *TForm15::BuildReportGroup()
{
    using namespace xr::form;
    ReportGroup = new QGroupBox(QStringLiteral("Отчет"), this);
    Name(ReportGroup, "ReportGroup", ReportGroup->title());
    ReportFrom = DatePicker(ReportGroup, "ReportFrom", QStringLiteral("с:"));
    ReportTo = DatePicker(ReportGroup, "ReportTo", QStringLiteral("по:"));
    ReportKkm = ComboBox(ReportGroup, "ReportKkm", QStringLiteral("Касса:"));
    ReportPrint = Button(ReportGroup, "ReportPrint", QStringLiteral("Печать..."));
    ReportPdf = Button(ReportGroup, "ReportPdf", QStringLiteral("PDF..."));
    ReportCsv = Button(ReportGroup, "ReportCsv", QStringLiteral("CSV..."));
    auto *grid = new QGridLayout(ReportGroup);
    int row = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{ReportFrom, ReportTo, ReportKkm}) {
        auto *label = new QLabel(w->accessibleName(), ReportGroup);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row++, 1, 1, 2);
    }
    grid->addWidget(ReportPrint, row, 0);
    grid->addWidget(ReportPdf, row, 1);
    grid->addWidget(ReportCsv, row, 2);

    connect(ReportPrint, &QPushButton::clicked, this, &TForm15::ReportPrintClick);
    connect(ReportPdf, &QPushButton::clicked, this, &TForm15::ReportPdfClick);
    connect(ReportCsv, &QPushButton::clicked, this, &TForm15::ReportCsvClick);
    // The window's load (Timer1) puts the register entries back; the group follows it.
    connect(Timer1, &QTimer::timeout, this, &TForm15::ReportDefaults);
    // Called once here so the group has values before the first load; Timer1 refreshes it after
    // that.
    ReportDefaults();
    return ReportGroup;
}

void TForm15::ReportDefaults()
{
    const QDate today = QDate::currentDate();
    // The default period runs from the first of the current month to today, for example 01.05 to
    // 17.05 when today is 17.05.
    ReportFrom->setDate(QDate(today.year(), today.month(), 1));
    ReportTo->setDate(today);
    // The current choice is saved before clear and searched for among the new entries. findText
    // gives -1 when the entry is gone, and std::max turns that into 0, "Все кассы".
    const QString chosen = ReportKkm->currentText();
    ReportKkm->clear();
    ReportKkm->addItem(cb::AllRegistersEntry);
    for (int i = 0; i < ComboBox1->count(); ++i) // the window's own register entries
        ReportKkm->addItem(ComboBox1->itemText(i));
    ReportKkm->setCurrentIndex(std::max(0, ReportKkm->findText(chosen)));
}

namespace {
cb::ReportRequest RequestOf(const QDateEdit *from, const QDateEdit *to, const QComboBox *kkm)
{
    cb::ReportRequest r;
    r.from = from->date();
    r.to = to->date();
    // Index 0 is "Все кассы", so only a later entry gives a register's text, and index -1 also
    // gives the empty kkm that means all registers.
    r.kkm = kkm->currentIndex() > 0 ? kkm->currentText() : QString();
    r.storeName = cb::StoreName(Settings());
    return r;
}
} // namespace

void TForm15::ReportPrintClick()
{
    QString problem;
    // The report is built before the printer dialog opens, so an unreadable book is reported
    // without asking for a printer.
    const auto report = MakeReport(ReportDBF, RequestOf(ReportFrom, ReportTo, ReportKkm), &problem);
    if (!report) {
        ShowMessage(problem, this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The print job is named like the PDF file of the same period.
    printer.setDocName(cb::ReportFileName(ReportFrom->date(), ReportTo->date(), QStringLiteral("pdf")));
    if (!ChoosePrinter(this, printer))
        return;
    QString error;
    if (!xr::services::PaintReport(cb::ReportPaper(*report), printer, &error))
        ShowMessage(QStringLiteral("Не могу напечатать отчет: ") + error, this);
}

// The report of the group saved as a file of this kind: the save dialog, then the report
// read and written by `write` (empty bytes with the reason when it cannot be).
void TForm15::SaveReport(const QString &extension, const QString &filter,
                         const std::function<QByteArray(const cb::Report &, QString *)> &write)
{
    const cb::ReportRequest request = RequestOf(ReportFrom, ReportTo, ReportKkm);
    // The request is fixed when the button is pressed. The book is read and the bytes are made
    // only inside the callback that SaveReportAs runs, and nullopt carries the problem text back
    // to it.
    SaveReportAs(this, cb::ReportFileName(request.from, request.to, extension), filter,
                 [&](QString *problem) -> std::optional<QByteArray> {
                     const auto report = MakeReport(ReportDBF, request, problem);
                     if (!report)
                         return std::nullopt;
                     QByteArray bytes = write(*report, problem);
                     // Empty bytes mean failure under the contract of `write`, so they become
                     // nullopt even when no problem text was set.
                     if (bytes.isEmpty())
                         return std::nullopt;
                     return bytes;
                 });
}

void TForm15::ReportPdfClick()
{
    SaveReport(QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"), [](const cb::Report &report, QString *problem) {
        // The PDF uses the same paper table as printing.
        return xr::services::ReportPdf(cb::ReportPaper(report), problem);
    });
}

void TForm15::ReportCsvClick()
{
    // CsvDocument is given no problem text, so the problem pointer goes unused.
    SaveReport(QStringLiteral("csv"), QStringLiteral("CSV (*.csv)"), [](const cb::Report &report, QString *) {
        return xr::services::CsvDocument(cb::ReportCsvLines(report));
    });
}
