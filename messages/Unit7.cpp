/*
 * Help window built with the same text-window helper as the about window, but at a fixed size and
 * with the vertical scroll bar only when needed. help.txt is loaded by a timer slot after the
 * event loop starts, not in the constructor.
 */
#include "Unit7.h"

#include "FormKit.h"
#include "ShowMessage.h"
#include "Unit2.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TForm7::TForm7(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form7", QStringLiteral("Помощь"));
    setFixedSize(862, 585);

    BuildTextWindow(this, false, Memo1, Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);

    // The text is loaded shortly after start, once the event loop runs.
    Timer1 = xr::form::Timer(this, "Timer1", 100, true, true);
    connect(Timer1, &QTimer::timeout, this, &TForm7::Timer1Timer);
}

void TForm7::Timer1Timer()
{
    // Stopping first means no further timeout can reload the file or repeat the message.
    Timer1->stop();
    QString text;
    if (LoadWin1251Text(QStringLiteral("help.txt"), text))
        Memo1->setPlainText(text);
    else
        ShowMessage(QStringLiteral("Не могу найти файл help.txt!"));
}

void TForm7::Button1Click() { hide(); }
