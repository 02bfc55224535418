#include "passdial.h"

#include "Gvar.h"
#include "ShowMessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

namespace {
const QString AdministratorPassword = QStringLiteral("xr604172839516027");
}

TPasswordDlg::TPasswordDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Пароль администратора"));
    setAccessibleName(windowTitle());
    setFixedSize(233, 93);

    Label1 = new QLabel(QStringLiteral("Введите пароль:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(Label1->text());
    Label1->setGeometry(8, 9, 217, 16);

    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setAccessibleName(Label1->text());
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // '*'
    Password->setGeometry(8, 27, 217, 21);
    Label1->setBuddy(Password);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAccessibleName(OKBtn->text());
    OKBtn->setGeometry(62, 59, 75, 25);
    OKBtn->setDefault(true);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAccessibleName(CancelBtn->text());
    CancelBtn->setGeometry(144, 59, 75, 25);
    CancelBtn->setAutoDefault(false);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPasswordDlg::CancelBtnClick);
}

void TPasswordDlg::OKBtnClick()
{
    if (Password->text() == AdministratorPassword) {
        AdminMode() = true;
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
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Password->setFocus();
}
