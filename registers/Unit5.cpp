/*
 * Builds the period request window on top of TUnloadRequestForm. The base constructor has already
 * made the register check boxes, buttons and timer. This body adds the labels and two date
 * pickers, registers the notice label, and lays everything out. RequestText turns the two picked
 * dates into the unload request content at the moment "Выгрузить" is clicked.
 */
#include "Unit5.h"

#include "FormKit.h"
#include "FormLook.h"
#include "UnloadRequest.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm5::TForm5(QWidget *parent)
    : TUnloadRequestForm("Form5", QStringLiteral("Запросить отчет за период"), 500, parent)
{
    using xr::form::Label;
    Label1 = Label(this, "Label1", QStringLiteral("Впишите дату начала и конца периода, за который будет запрошен отчет."));
    Label1->setWordWrap(true);
    xr::registers::Emphasize(Label1, xr::registers::HeadingGreen);
    Label3 = Label(this, "Label3", QStringLiteral("Формат даты: ДД.ММ.ГГ"));
    xr::registers::Emphasize(Label3);
    Label2 = Label(this, "Label2", QStringLiteral("Выгрузить с:"));
    DTP1 = xr::form::DatePicker(this, "DTP1", Label2->text());
    // The period defaults to running from 1 January 2009 up to the day the window is built.
    DTP1->setDate(QDate(2009, 1, 1));
    Label2->setBuddy(DTP1);
    Label4 = Label(this, "Label4", QStringLiteral("по"));
    DTP2 = xr::form::DatePicker(this, "DTP2", Label4->text());
    DTP2->setDate(QDate::currentDate());
    Label4->setBuddy(DTP2);
    Label5 = Label(this, "Label5", QStringLiteral("Запрос на кассы отправлен. Ждите поступления отчетов."));
    Label5->setWordWrap(true);
    xr::registers::Emphasize(Label5, xr::registers::NoticeRed);
    Label5->hide();
    // The base class shows and hides the notice through this pointer in Button1Click and
    // Button2Click, so it must be set before either can run.
    SetNotice(Label5);

    auto *checks = new QVBoxLayout;
    // These check boxes exist already because the base constructor ran before this body.
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        checks->addWidget(c);
    auto *dates = new QGridLayout;
    dates->addWidget(Label2, 0, 0);
    dates->addWidget(DTP1, 0, 1);
    dates->addWidget(Label4, 1, 0);
    dates->addWidget(DTP2, 1, 1);
    dates->addWidget(Label3, 2, 0, 1, 2);
    auto *middle = new QHBoxLayout;
    middle->addLayout(checks);
    // The stretch factor of 1 gives the date column the extra width, while the check boxes keep
    // their natural size.
    middle->addLayout(dates, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addLayout(middle);
    v->addWidget(Label5);
    v->addLayout(buttons);
    setFixedSize(420, 260);
}

// The dates are read at click time and passed on as they are; their order is not compared here.
QByteArray TForm5::RequestText() const { return xr::registers::PeriodRequestText(DTP1->date(), DTP2->date()); }
