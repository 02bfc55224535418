#pragma once
// Формирования справочника товаров: exports the goods catalogue to the chosen cash
// registers (demo.spr and load.flz in c:\pos\pos0<N>). Created hidden at start; closing
// it only hides it.
#include "DBF.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit TExportDialog(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // "Выберите кассы:"
    QCheckBox *CheckBox1 = nullptr; // "Касса №1" .. "Касса №4"
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr; // "На все кассы"
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *OKBtn = nullptr;     // "Выгрузить"
    QPushButton *CancelBtn = nullptr; // "Отмена"
    TDBF DBF{QStringLiteral("DBF")};  // the catalogue while an export runs

    void CheckBox5Click();
    void OKBtnClick();
    void CancelBtnClick();

    // Esc and the window's frame act as "Отмена": the window only hides.
    void reject() override;
};
