/*
 * Builds the non-modal window that exports the goods catalogue to registers 1..4. The check boxes
 * choose the registers, and "На все кассы" disables the four single boxes. "Выгрузить" passes the
 * chosen numbers and the window's own table object to ExportGoodsList. An error keeps the window
 * open, while success, "Отмена", Esc or the frame only hide it, so the window and its choices
 * outlive each export.
 */
#include "dialog2.h"

#include "FormKit.h"
#include "FormLook.h"
#include "GoodsList.h"
#include "ShowMessage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExportDialog::TExportDialog(QWidget *parent) : QDialog(parent)
{
    xr::form::Window(this, "ExportDialog", QStringLiteral("Формирования справочника товаров"));
    // Non-modal, so the other windows stay usable while this one is shown.
    setModal(false);

    GroupBox1 = new QGroupBox(QStringLiteral("Выберите кассы:"), this);
    xr::form::Name(GroupBox1, "GroupBox1", GroupBox1->title());
    using xr::form::CheckBox;
    CheckBox1 = CheckBox(GroupBox1, "CheckBox1", QStringLiteral("Касса №1"), true, false);
    CheckBox2 = CheckBox(GroupBox1, "CheckBox2", QStringLiteral("Касса №2"), true, false);
    CheckBox3 = CheckBox(GroupBox1, "CheckBox3", QStringLiteral("Касса №3"), true, false);
    CheckBox4 = CheckBox(GroupBox1, "CheckBox4", QStringLiteral("Касса №4"), true, false);
    CheckBox5 = CheckBox(GroupBox1, "CheckBox5", QStringLiteral("На все кассы"), true);
    auto *boxes = new QVBoxLayout(GroupBox1);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        boxes->addWidget(c);
    // The clicked signal comes only from the user, so setting CheckBox5 from code does not change
    // whether the four boxes are enabled.
    connect(CheckBox5, &QCheckBox::clicked, this, &TExportDialog::CheckBox5Click);

    Memo1 = xr::form::Memo(this, "Memo1", windowTitle(), true);
    Memo1->setFrameShape(QFrame::NoFrame);
    xr::registers::Emphasize(Memo1);
    Memo1->setPlainText(QStringList{QStringLiteral("Для того, чтобы сформировать файл "),
                                    QStringLiteral("выгрузки demo.spr, выберите на "),
                                    QStringLiteral("какие кассы должна быть сформирована"),
                                    QStringLiteral("выгрузка, и нажмите кнопку "),
                                    QStringLiteral("\"Выгрузить\".")}
                            .join(QLatin1Char('\n')));

    OKBtn = xr::form::Button(this, "OKBtn", QStringLiteral("Выгрузить"));
    OKBtn->setDefault(true);
    CancelBtn = xr::form::Button(this, "CancelBtn", QStringLiteral("Отмена"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TExportDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TExportDialog::CancelBtnClick);

    auto *top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);
    setFixedSize(520, 220);
}

void TExportDialog::CheckBox5Click()
{
    const bool each = !CheckBox5->isChecked();
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        c->setEnabled(each);
}

void TExportDialog::OKBtnClick()
{
    QList<int> chosen;
    const QCheckBox *boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    // With "На все кассы" checked, all four registers are chosen whatever the single boxes say.
    // With nothing checked the list is empty, ExportGoodsList returns at once with no error, and
    // the window hides.
    for (int n = 1; n <= 4; ++n)
        if (CheckBox5->isChecked() || boxes[n - 1]->isChecked())
            chosen << n;
    const xr::registers::ExportOutcome outcome = xr::registers::ExportGoodsList(DBF, chosen);
    // The registers before the failing one may already have their complete files; only the error
    // text is shown here.
    if (!outcome.error.isEmpty()) {
        ShowMessage(outcome.error, this); // the window stays open for another try
        return;
    }
    hide();
}

void TExportDialog::CancelBtnClick() { hide(); }

// Overriding reject stops QDialog from finishing with a result, and the window is hidden the same
// way as by "Отмена".
void TExportDialog::reject() { CancelBtnClick(); }
