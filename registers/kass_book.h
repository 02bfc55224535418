#pragma once
// Кассовая Книга: the close of each register's shift, recorded in base\kassbook.dbf
// with the register's running amount. Created hidden at start; closing it only hides it.
#include "CashBookReport.h"
#include "DBF.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class QTimer;

class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(QWidget *parent = nullptr);

    // Sets the date and time pickers to now, shows the window, starts Timer1 (menu "Документы" / "Кассовая книга").
    void OpenFromMenu();

    QListWidget *ListBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr; // "ККМ"
    QDateEdit *DateTimePicker1 = nullptr; // "Дата:"
    QTimeEdit *DateTimePicker2 = nullptr; // "Время:"
    QLineEdit *Edit1 = nullptr;        // "№ Отчета:"
    QLineEdit *LabeledEdit1 = nullptr; // "Необнал. сумма на нач. смены", read-only
    QLineEdit *LabeledEdit4 = nullptr; // "Сумма возвратов:"
    QLineEdit *LabeledEdit5 = nullptr; // "Инкассация:"
    QLineEdit *LabeledEdit2 = nullptr; // "Выручка"
    QPushButton *Button2 = nullptr;    // "Записать"
    QPushButton *Button1 = nullptr;    // "Выход"
    QPushButton *Button3 = nullptr;    // "Сброс", no action
    QTimer *Timer1 = nullptr;          // loads the window once after it is shown
    TDBF DBF1{QStringLiteral("DBF1")}; // the list and the writing
    TDBF DBF2{QStringLiteral("DBF2")}; // the register lookup

    void Timer1Timer();
    void ComboBox1Select();
    void Button2Click();
    void Button1Click();

private:
    void LoadWindow();
    void ResetRegisters();
    int npos_ = 0; // NPOS of config.ini, read at the first load

    // ---- The report of a period (group "Отчет" below the entry controls) ----
public:
    QGroupBox *ReportGroup = nullptr;    // "Отчет"
    QDateEdit *ReportFrom = nullptr;     // "с:", the first day of the period
    QDateEdit *ReportTo = nullptr;       // "по:", the last day
    QComboBox *ReportKkm = nullptr;      // "Касса:": "Все кассы", "ККМ 1" .. "ККМ N"
    QPushButton *ReportPrint = nullptr;  // "Печать..."
    QPushButton *ReportPdf = nullptr;    // "PDF..."
    QPushButton *ReportCsv = nullptr;    // "CSV..."
    TDBF ReportDBF{QStringLiteral("ReportDBF")}; // reads the cash book for the report

    // Defaults of the group when the window loads: the current month up to today, and
    // "Все кассы" with the entries of ComboBox1 (the chosen one kept).
    void ReportDefaults();
    void ReportPrintClick();
    void ReportPdfClick();
    void ReportCsvClick();

private:
    QGroupBox *BuildReportGroup();
    void SaveReport(const QString &extension, const QString &filter,
                    const std::function<QByteArray(const xr::cashbook::Report &, QString *)> &write);
};
