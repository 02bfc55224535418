/*
 * Asks for the administrator password. OK compares the typed text with a fixed string. A match
 * sets the shared AdminMode flag, empties the field and hides the dialog. A mismatch shows a
 * message, waits and empties the field. Cancel, Esc and the close button only hide the dialog, and
 * each showing centres it again and puts the focus in the field.
 */
#include "passdial.h"

#include "FormKit.h"
#include "Gvar.h"
#include "ShowMessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

namespace {
// OKBtnClick compares it with the whole typed text, letter case included.
const QString AdministratorPassword = QStringLiteral("xr604172839516027");
}

TPasswordDlg::TPasswordDlg(QWidget *parent) : QDialog(parent)
{
    xr::form::Window(this, "PasswordDlg", QStringLiteral("Пароль администратора"));
    setFixedSize(233, 93);

    Label1 = xr::form::Label(this, "Label1", QStringLiteral("Введите пароль:"));
    Label1->setGeometry(8, 9, 217, 16);

    Password = xr::form::Edit(this, "Password", Label1->text());
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // '*'
    Password->setGeometry(8, 27, 217, 21);
    Label1->setBuddy(Password);

    OKBtn = xr::form::Button(this, "OKBtn", QStringLiteral("OK"));
    OKBtn->setGeometry(62, 59, 75, 25);
    OKBtn->setDefault(true);

    CancelBtn = xr::form::Button(this, "CancelBtn", QStringLiteral("Cancel"));
    CancelBtn->setGeometry(144, 59, 75, 25);
    // Cancel does not become the default when it takes the focus, so Enter always presses OK.
    CancelBtn->setAutoDefault(false);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPasswordDlg::CancelBtnClick);
}

void TPasswordDlg::OKBtnClick()
{
    if (Password->text() == AdministratorPassword) {
        AdminMode() = true;
        // Emptied so the next showing of the hidden dialog starts with a blank field.
        Password->clear();
        hide();
        return;
    }
    ShowMessage(QStringLiteral("Не верный пароль!"), this);
    // A wrong guess costs a second, during which the console does not respond.
    QThread::msleep(1000);
    Password->clear();
}

void TPasswordDlg::CancelBtnClick() { hide(); }

void TPasswordDlg::reject() { CancelBtnClick(); }

void TPasswordDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is hidden rather than destroyed, so it is centred again on each showing.
    xr::form::CenterOnScreen(this);
    Password->setFocus();
}
