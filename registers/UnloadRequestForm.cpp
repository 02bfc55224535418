/*
 * Holds the behaviour shared by both request windows. The constructor makes the check boxes,
 * buttons and Timer1 and connects them. When Timer1 fires it stops itself and reads NPOS into
 * npos_, which stays 1 until then. Clicking "Выгрузить" gathers the check boxes and npos_ and
 * passes them to SendUnloadRequest along with a writer of the subclass's RequestText. It then
 * shows the notice, disables the button or reports missed registers according to the outcome.
 * Subclasses must call SetNotice in their constructors.
 */
#include "UnloadRequestForm.h"

#include "FormKit.h"
#include "ShowMessage.h"
#include "UnloadRequest.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TUnloadRequestForm::TUnloadRequestForm(const char *name, const QString &caption, int timerMs, QWidget *parent)
    : QWidget(parent)
{
    xr::form::Window(this, name, caption);

    using xr::form::CheckBox;
    CheckBox1 = CheckBox(this, "CheckBox1", QStringLiteral("Касса №1"), false, false);
    CheckBox2 = CheckBox(this, "CheckBox2", QStringLiteral("Касса №2"), false, false);
    CheckBox3 = CheckBox(this, "CheckBox3", QStringLiteral("Касса №3"), false, false);
    CheckBox4 = CheckBox(this, "CheckBox4", QStringLiteral("Касса №4"), false, false);
    CheckBox5 = CheckBox(this, "CheckBox5", QStringLiteral("На ВСЕ"), true);
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Выгрузить"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Отмена"));
    // Connecting to clicked rather than toggled means only user clicks re-run CheckBox5Click;
    // setting the check state from code does not.
    connect(CheckBox5, &QCheckBox::clicked, this, &TUnloadRequestForm::CheckBox5Click);
    connect(Button1, &QPushButton::clicked, this, &TUnloadRequestForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUnloadRequestForm::Button2Click);

    Timer1 = xr::form::Timer(this, "Timer1", timerMs, true, true);
    connect(Timer1, &QTimer::timeout, this, &TUnloadRequestForm::Timer1Timer);
}

void TUnloadRequestForm::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    // Re-enabling here undoes a disable left by an earlier request, so each opening from the menu
    // allows a new request.
    Button1->setEnabled(true);
}

void TUnloadRequestForm::CheckBox5Click()
{
    // While "На ВСЕ" is ticked, the four single-register boxes are greyed out.
    const bool each = !CheckBox5->isChecked();
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        c->setEnabled(each);
}

void TUnloadRequestForm::Button1Click()
{
    const std::array<bool, 4> checked{CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
                                      CheckBox4->isChecked()};
    // RequestText is virtual and is called here, after construction, so the subclass's content is
    // used.
    const auto outcome = xr::registers::SendUnloadRequest(CheckBox5->isChecked(), npos_, checked,
                                                          xr::registers::UnloadFileWriter(RequestText()));
    if (!outcome.written.isEmpty())
        notice_->show();
    if (outcome.disableButton)
        Button1->setEnabled(false);
    if (!outcome.missed.isEmpty())
        ShowMessage(xr::registers::MissedMessage(outcome), this);
}

void TUnloadRequestForm::Button2Click()
{
    // Hiding the notice first means that the next opening from the menu starts without the old
    // message.
    notice_->hide();
    hide();
}

void TUnloadRequestForm::Timer1Timer()
{
    // Stopping first makes the read happen only once, whatever interval the timer was given.
    Timer1->stop();
    npos_ = xr::registers::ReadNpos();
}
