/*
 * Reads Windows-1251 text files into a string with uniform line breaks and builds the text window
 * shared by the about and help windows: a memo that fills the window above a centred close button.
 * TForm2 builds that window, loads about.txt once from its constructor and only hides itself when
 * closed.
 */
#include "Unit2.h"

#include "CodePage.h"
#include "Files.h"
#include "FormKit.h"
#include "ShowMessage.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool LoadWin1251Text(const QString &winPath, QString &text)
{
    QByteArray bytes;
    // On a read failure `text` is left as it was, so a caller's memo keeps its old contents.
    if (!xr::platform::readFile(winPath, bytes))
        return false;
    text = xr::platform::decode(bytes, xr::platform::CodePage::Win1251);
    // CRLF must be replaced before lone CR, or each CRLF would become two breaks. For example,
    // "a\r\nb\r" becomes "a\nb\n", and the chop below makes it "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A line list: the break after the last line does not open another one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return true;
}

void BuildTextWindow(QWidget *window, bool verticalScrollBar, QPlainTextEdit *&memo, QPushButton *&closeButton)
{
    memo = xr::form::Memo(window, "Memo1", window->windowTitle(), true);
    // Without its own scroll bar the text still scrolls once it is longer than the window.
    memo->setVerticalScrollBarPolicy(verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // Lines wrap at the widget width, so the text never needs a horizontal scroll bar.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    closeButton = xr::form::Button(window, "Button1", QStringLiteral("Закрыть"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    buttons->addStretch();
    // Passing the window installs this layout on it; the stretch factor 1 gives the memo all spare
    // height.
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(memo, 1);
    layout->addLayout(buttons);
}

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form2", QStringLiteral("О программе"));
    resize(849, 646);

    BuildTextWindow(this, true, Memo1, Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    // Loading runs inside the constructor, so a missing about.txt is reported before the window is
    // first shown.
    FormCreate();
}

void TForm2::FormCreate()
{
    QString text;
    if (LoadWin1251Text(QStringLiteral("about.txt"), text))
        Memo1->setPlainText(text);
    else
        ShowMessage(QStringLiteral("Не могу найти файл about.txt!"));
}

void TForm2::Button1Click() { hide(); }
