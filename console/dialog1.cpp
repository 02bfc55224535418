#include "dialog1.h"

#include "FormKit.h"
#include "Gvar.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Lines 1, 3, 5 and 8 end with a blank.
const QStringList ConfirmationLines{
    QStringLiteral("Вы уже нажимали кнопку \"Получить Отчет с Касс\" "),
    QStringLiteral("один раз за последние 12 часов."),
    QStringLiteral("Помните, что запрашивать отчет с касс нужно не чаще "),
    QStringLiteral("чем раз в сутки."),
    QStringLiteral("Так же помните, что запрос отправляется сразу на "),
    QStringLiteral("ВСЕ кассы."),
    QString(),
    QStringLiteral("Вы уверены, что хотите запросить отчет с касс еще "),
    QStringLiteral("раз?"),
};
constexpr int WaitStepMs = 50; // how often the wait looks whether it can end
} // namespace

TOKBottomDlg::TOKBottomDlg(QWidget *parent) : QDialog(parent)
{
    xr::form::Window(this, "OKBottomDlg", QStringLiteral("Подтверждение отправки отчета..."));
    setModal(false);

    Label1 = xr::form::Label(this, "Label1", QStringLiteral("Внимание!!!"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label1->setPalette(red);

    Memo1 = xr::form::Memo(this, "Memo1", Label1->text(), true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(ConfirmationLines.join(QLatin1Char('\n')));
    Memo1->setMinimumSize(380, 160);

    OKBtn = xr::form::Button(this, "OKBtn", QStringLiteral("Да"));
    OKBtn->setDefault(true);
    CancelBtn = xr::form::Button(this, "CancelBtn", QStringLiteral("Нет"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOKBottomDlg::CancelBtnClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Memo1, 1);
    v->addLayout(buttons);
}

void TOKBottomDlg::Answer(bool approved)
{
    ReportRequest().approved = approved;
    ReportRequest().answerGiven = true;
    hide();
    if (wait_)
        wait_->quit();
}

void TOKBottomDlg::OKBtnClick() { Answer(true); }
void TOKBottomDlg::CancelBtnClick() { Answer(false); }
// Esc and the window's frame (QDialog closes through reject) answer "Нет".
void TOKBottomDlg::reject() { CancelBtnClick(); }

bool TOKBottomDlg::ConfirmReportRequest(const std::function<bool()> &programEnding)
{
    if (wait_) {
        xr::form::ShowAndRaise(this);
        return false;
    }
    xr::form::ShowAndRaise(this);
    ReportRequest().answerGiven = false;
    // A nested event loop keeps every window usable. It ends with the answer, when the
    // window goes away without one, when the program is ending, and by itself when the
    // application is asked to quit or exit (at once if that was asked before).
    QEventLoop wait;
    QTimer check;
    check.setInterval(WaitStepMs);
    connect(&check, &QTimer::timeout, &wait, [&] {
        if (!isVisible() || (programEnding && programEnding()))
            wait.quit();
    });
    check.start();
    wait_ = &wait;
    wait.exec();
    wait_ = nullptr;
    if (!ReportRequest().answerGiven)
        Answer(false);
    return ReportRequest().approved;
}
