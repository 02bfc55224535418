#include "Unit2.h"

#include "CodePage.h"
#include "Files.h"
#include "ShowMessage.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool LoadWin1251Text(const QString &winPath, QString &text)
{
    QByteArray bytes;
    if (!xr::platform::readFile(winPath, bytes))
        return false;
    text = xr::platform::decode(bytes, xr::platform::CodePage::Win1251);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A line list: the break after the last line does not open another one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return true;
}

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("О программе"));
    setAccessibleName(windowTitle());
    resize(849, 646);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(windowTitle());
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(Button1->text());
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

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
