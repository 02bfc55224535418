/*
 * Builds the full unload request window on top of TUnloadRequestForm. It adds a heading and the
 * notice label to the base's check boxes and buttons. Its request content does not depend on
 * anything in the window.
 */
#include "Unit6.h"

#include "FormKit.h"
#include "FormLook.h"
#include "UnloadRequest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm6::TForm6(QWidget *parent)
    : TUnloadRequestForm("Form6", QStringLiteral("Запрос на полную выгрузку"), 100, parent)
{
    StaticText1 = xr::form::Label(this, "StaticText1", QStringLiteral("Выбирите кассы, на которые отправить запрос:"));
    xr::registers::Emphasize(StaticText1);
    Label1 = xr::form::Label(this, "Label1", QStringLiteral("Отправлен запрос на кассы. Ждите поступления отчетов."));
    Label1->setWordWrap(true);
    xr::registers::Emphasize(Label1, xr::registers::NoticeRed);
    Label1->hide();
    // Registers the notice with the base class, which shows it after a request is written and
    // hides it on "Отмена".
    SetNotice(Label1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(StaticText1);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        v->addWidget(c);
    v->addWidget(Label1);
    // The stretch keeps the buttons at the bottom when the window is made taller.
    v->addStretch(1);
    v->addLayout(buttons);
    resize(360, 260);
}

// Every request from this window has the same content, whichever registers are chosen.
QByteArray TForm6::RequestText() const { return xr::registers::FullUnloadRequestText(); }
