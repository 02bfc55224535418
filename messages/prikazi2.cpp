/*
 * Shows one order file and finds text in it. OpenOrder checks the file's size and loads it as
 * Windows-1251 text. It keeps the lines in lines_ for the search, then titles and shows the
 * window. Button3Click asks FindNext for the next match from position_, maps it onto the memo with
 * PlainOffset and selects it. After "not found" the next search starts again from the top. Enter
 * in the search box or in the memo runs the same search, through returnPressed and through the
 * event filter.
 */
#include "prikazi2.h"

#include "FormKit.h"
#include "Orders.h"
#include "ShowMessage.h"
#include "Unit2.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace od = xr::orders;

TForm11::TForm11(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form11", QStringLiteral("Приказ № "));

    Memo1 = xr::form::Memo(this, "Memo1", QStringLiteral("Текст приказа"), true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter catches Enter in the memo so that it searches instead of reaching the memo.
    Memo1->installEventFilter(this);
    LabeledEdit1 = xr::form::Edit(this, "LabeledEdit1", QStringLiteral("Поиск:"));
    Button3 = xr::form::Button(this, "Button3", QStringLiteral("Найти далее"));
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Закрыть"));
    Button3->setDefault(true);
    Button1->setAutoDefault(false);
    // Neither button becomes the default when it takes the focus, so Button3 stays the default.
    Button3->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(xr::form::Titled(QStringLiteral("Поиск:"), LabeledEdit1), 1, Qt::AlignBottom);
    bottom->addWidget(Button3, 0, Qt::AlignBottom);
    bottom->addStretch();
    bottom->addWidget(Button1, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    setMinimumSize(786, 694);
    resize(786, 694);
    xr::form::CenterOnScreen(this);

    connect(Button3, &QPushButton::clicked, this, &TForm11::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
    // "Найти далее" is the default button: Enter in the search box presses it.
    connect(LabeledEdit1, &QLineEdit::returnPressed, this, &TForm11::Button3Click);
}

bool TForm11::OpenOrder(const QString &hostPath, const QString &number)
{
    const QFileInfo info(hostPath);
    // QFileInfo reports size 0 for a missing file, so a missing file passes this check and is
    // refused by LoadWin1251Text as unreadable.
    if (info.size() > od::MaxOrderBytes) {
        ShowMessage(od::TooLargeMessage(info.fileName()), this);
        return false;
    }
    QString text;
    if (!LoadWin1251Text(hostPath, text)) {
        ShowMessage(od::UnreadableMessage(info.fileName()), this);
        return false;
    }
    // FindNext and PlainOffset work on these lines. Positions in them count CR LF line ends, while
    // the memo's offsets do not.
    lines_ = text.split(QLatin1Char('\n'));
    Memo1->setPlainText(text);
    setWindowTitle(QStringLiteral("Приказ № ") + number);
    xr::form::ShowAndRaise(this);
    return true;
}

void TForm11::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    LabeledEdit1->setFocus();
}

bool TForm11::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button3Click();
            // Returning true consumes the key, so the memo never sees the Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm11::Button3Click()
{
    const QString s = LabeledEdit1->text();
    const od::FindResult r = od::FindNext(lines_, s, position_);
    if (r.found) {
        QTextCursor cursor = Memo1->textCursor();
        // r.start counts like position_, so it is converted before it is used as a cursor position
        // in the memo.
        const int start = od::PlainOffset(lines_, r.start);
        cursor.setPosition(start);
        cursor.setPosition(start + r.length, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(cursor);
        Memo1->setFocus();
        // Continuing after this match makes the next click find the following occurrence, not the
        // same one again.
        position_ = r.nextPosition;
    } else {
        // The next search wraps round to the start of the text.
        position_ = 0;
        ShowMessage(od::NotFoundMessage(s), this);
    }
    // The default is set again, since focusing the memo can change which button Enter presses.
    Button3->setDefault(true);
}

void TForm11::Button1Click() { hide(); }
