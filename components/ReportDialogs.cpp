/*
 * Shows the dialogs behind report saving and printing; a hook set by a test answers first and the
 * dialog is skipped. Each hook sits in a function-local static, so it stays in force for every
 * later call until an empty function replaces it. SaveReportAs runs the save dialog, then the
 * caller's maker, then the write, and ends with one message.
 */
#include "ReportDialogs.h"

#include "ReportFiles.h"
#include "ShowMessage.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Created on first use, so a hook can be set before any dialog is opened.
SaveFileHook &saveHook()
{
    static SaveFileHook h;
    return h;
}
PrinterHook &printerHook()
{
    static PrinterHook h;
    return h;
}
} // namespace

void SetSaveFileHook(SaveFileHook hook) { saveHook() = std::move(hook); }
void SetPrinterHook(PrinterHook hook) { printerHook() = std::move(hook); }

QString ChooseReportFile(QWidget *parent, const QString &suggested, const QString &filter)
{
    const QString folder = xr::services::DocumentsFolder();
    QDir().mkpath(folder); // a failure shows when the file is written
    const QString path = QDir(folder).filePath(suggested);
    // The hook gets the full path in the documents folder, not just the suggested name.
    if (saveHook())
        return saveHook()(path);
    QFileDialog dialog(parent, QStringLiteral("Сохранить отчет"), path, filter);
    dialog.setObjectName(QStringLiteral("SaveReportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Fills the name field with the suggested name.
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool ChoosePrinter(QWidget *parent, QPrinter &printer)
{
    if (printerHook())
        return printerHook()(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintReportDialog"));
    return dialog.exec() == QDialog::Accepted;
}

QString SaveReportAs(QWidget *parent, const QString &suggested, const QString &filter,
                     const std::function<std::optional<QByteArray>(QString *problem)> &make)
{
    const QString path = ChooseReportFile(parent, suggested, filter);
    if (path.isEmpty())
        return QString();
    QString problem;
    // The bytes are made only after a path is chosen, so a cancelled dialog costs no work.
    const std::optional<QByteArray> bytes = make(&problem);
    if (!bytes) {
        ShowMessage(problem, parent);
        return QString();
    }
    const xr::services::SaveOutcome outcome = xr::services::SaveReportFile(path, *bytes);
    ShowMessage(outcome.message, parent);
    // A failed write has already shown its message, so the caller only sees the empty path.
    return outcome.saved ? path : QString();
}
