/*
 * Each message or Yes/No question goes to the first outlet that applies: the hook set by
 * SetMessageHook or SetShowMessageHook, then the file named by XR_MESSAGE_LOG, then a modal
 * QMessageBox. Two function-local statics hold the shared state: the hook and the list of boxes
 * now showing. runBox keeps a box in that list only while exec() runs, which is what lets
 * CloseMessageBoxes and OpenMessageBoxes find it.
 */
#include "ShowMessage.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace {
MessageHook &hook()
{
    static MessageHook h;
    return h;
}

std::vector<QPointer<QMessageBox>> &openBoxes()
{
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

bool logged(const QString &text, bool question)
{
    const QByteArray log = qgetenv("XR_MESSAGE_LOG");
    // An unset or empty variable means no logging. Once it is set, the caller shows no box even
    // when the file cannot be opened.
    if (log.isEmpty())
        return false;
    QFile f(QString::fromLocal8Bit(log));
    if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
        QString line = question ? QStringLiteral("? ") + text : text;
        // Carriage returns are dropped and line feeds are written as the two characters "\n", so
        // each message stays on one line of the log.
        line.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        f.write(line.toUtf8() + '\n');
    }
    return true;
}

// Runs one modal box, kept in the list of open boxes while it shows.
int runBox(QMessageBox &box)
{
    openBoxes().emplace_back(&box);
    const int result = box.exec();
    // Besides this box, the erase also drops pointers that QPointer has nulled because their box
    // was destroyed.
    std::erase_if(openBoxes(), [&box](const QPointer<QMessageBox> &p) { return p.isNull() || p == &box; });
    return result;
}
} // namespace

void SetMessageHook(MessageHook h) { hook() = std::move(h); }

void SetShowMessageHook(std::function<void(const QString &)> h)
{
    if (!h) {
        hook() = {};
        return;
    }
    // The wrapper ignores the question flag and returns false, so every question is answered
    // "Нет".
    hook() = [h = std::move(h)](const QString &text, bool) {
        h(text);
        return false;
    };
}

void ShowMessage(const QString &text, QWidget *parent)
{
    if (hook()) {
        hook()(text, false);
        return;
    }
    if (logged(text, false))
        return;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    runBox(box);
}

bool AskYesNo(const QString &text, QWidget *parent)
{
    if (hook())
        return hook()(text, true);
    if (logged(text, true))
        return false;
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    runBox(box);
    // A box closed by reject, Esc or its frame has either no clicked button or the "Нет" button,
    // so only "Да" gives true.
    return box.clickedButton() == yes;
}

void CloseMessageBoxes()
{
    // The loop walks a copy, so a change to the list while boxes close cannot disturb it.
    const auto boxes = openBoxes();
    for (const QPointer<QMessageBox> &b : boxes)
        if (b)
            b->reject();
}

int OpenMessageBoxes()
{
    int n = 0;
    for (const QPointer<QMessageBox> &b : openBoxes())
        n += b ? 1 : 0;
    return n;
}
