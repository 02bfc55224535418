#pragma once
// The cash book report of a period: which entries, in which order, the subtotal of each
// register and the grand total, the heading, the lines under the table, and the same
// report as the lines of a CSV file and as a table for paper and PDF.
#include "CashBookEntries.h"
#include "Gvar.h"
#include "ReportPdf.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace xr::cashbook {

inline const QString AllRegistersEntry = QStringLiteral("Все кассы"); // first entry of "Касса:"
inline const QString ReportTitle = QStringLiteral("Кассовая книга");
inline const QString NotAnAmountMark = QStringLiteral(" *");
inline const QString NotAnAmountNote = QStringLiteral("* значение не является суммой и не вошло в итоги");
inline const QString EmptyPeriodNote = QStringLiteral("За период записей нет");
inline const QString ReversedPeriodNote = QStringLiteral("Начало периода позже его конца: записей нет");
inline const QString IncompleteReadNote = QStringLiteral("Кассовая книга прочитана не полностью: ");

// Column headings: "Касса", "Дата", "Время", "№ отчета", then the amount fields 5..8 in
// file order under the window's own labels.
QStringList ReportColumns();
// Fields 5..8: the amount columns, summed in the total lines.
inline constexpr int FirstAmountField = 5;
inline constexpr int LastAmountField = 8;

struct ReportRequest {
    QDate from, to;
    QString kkm;       // the register's entry text; empty for all registers
    QString storeName;
};

struct ReportLine {
    services::ReportTable::RowKind kind = services::ReportTable::RowKind::Entry;
    QStringList cells;  // as shown: values as stored, a value that is no amount marked
    QStringList stored; // entry lines: the fields as stored (for the CSV)
};

struct Report {
    QStringList heading;
    QStringList columns;
    QList<ReportLine> lines;
    QStringList notes;
    int entries = 0;  // entry lines
    int badDates = 0; // entries left out for their date
};

// The report over entries read from the cash book (readError: what stopped the walk,
// empty when it went through).
Report BuildReport(const std::vector<services::CashBookEntry> &all, const ReportRequest &request,
                   const QString &readError = QString());

// Heading: "Кассовая книга", the store name, "Касса: все кассы" or "Касса: ККМ N", and
// "с dd.MM.yyyy по dd.MM.yyyy".
QStringList ReportHeading(const ReportRequest &request);

// The store for report headings: the name of store entry 1 (Mag1_Name), followed by its
// directory on the central server (Dir1) in brackets when one is set.
QString StoreName(const TSettings &settings);

// "Кассовая книга dd.MM.yyyy-dd.MM.yyyy.<extension>".
QString ReportFileName(const QDate &from, const QDate &to, const QString &extension);

// The CSV file's lines: the column headings, then one line per entry, fields as stored
// (no total lines).
QList<QStringList> ReportCsvLines(const Report &report);
// The report for paper and PDF.
services::ReportTable ReportPaper(const Report &report);

} // namespace xr::cashbook
