#pragma once
// How a window asks where a report goes: Qt's own save dialog (not the desktop's, so it
// speaks the program's language and can be driven in tests) opened in the documents
// folder, and Qt's print dialog. Tests answer both through hooks instead of dialogs.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// The chosen file (a host path), empty when the user cancelled. `suggested` is the
// file name in the documents folder; the folder is created when it is missing.
QString ChooseReportFile(QWidget *parent, const QString &suggested, const QString &filter);
// Test seam: receives the full suggested path and returns the chosen one ("" cancels).
using SaveFileHook = std::function<QString(const QString &suggestedPath)>;
void SetSaveFileHook(SaveFileHook hook);

// Qt's print dialog on `printer`; true when the user chose to print.
bool ChoosePrinter(QWidget *parent, QPrinter &printer);
// Test seam: receives the printer (to set it up, e.g. to print into a file) and answers.
using PrinterHook = std::function<bool(QPrinter &printer)>;
void SetPrinterHook(PrinterHook hook);

// The whole save of a report: the save dialog, then the bytes made by `make` (nullopt
// with a message in *problem when they cannot be made) written whole under the chosen
// name, then one message box: "Отчет сохранен: <path>" or what went wrong. Returns
// the path written, empty when nothing was.
QString SaveReportAs(QWidget *parent, const QString &suggested, const QString &filter,
                     const std::function<std::optional<QByteArray>(QString *problem)> &make);
