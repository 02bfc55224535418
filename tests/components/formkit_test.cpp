// The form kit's element helpers and the message-box seam.
#include "FormKit.h"
#include "ShowMessage.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(FormKit, ElementAndAccessibleNames)
{
    QWidget w;
    // Button takes the object name and the caption, and it creates the button as a child of w.
    QPushButton *b = xr::form::Button(&w, "Button4", QStringLiteral("&Отправить"));
    EXPECT_EQ(b->objectName(), QStringLiteral("Button4"));
    // The accessible name is the caption without the '&' mnemonic marker.
    EXPECT_EQ(b->accessibleName(), QStringLiteral("Отправить"));
    EXPECT_EQ(w.findChild<QWidget *>(QStringLiteral("Button4")), b);

    // The accessible name of a live label follows its text after setText. This is checked both on
    // the widget and through the interface a screen reader queries.
    TLiveLabel *hint = xr::form::LiveLabel(&w, "p1", QStringLiteral("В данный момент подсказок нет."));
    hint->setText(QStringLiteral("У Вас имеется 3 непрочитанных сообщения."));
    EXPECT_EQ(hint->accessibleName(), hint->text());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(hint);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("У Вас имеется 3 непрочитанных сообщения."));
}

TEST(FormKit, TimersArePreciseAndNamed)
{
    QObject owner;
    // Without the extra flags the timer is created idle. With two true flags it is single-shot and
    // already running. Both timers are precise and carry the given object name.
    QTimer *t = xr::form::Timer(&owner, "DisconnectT", 2400000, false);
    EXPECT_EQ(t->objectName(), QStringLiteral("DisconnectT"));
    EXPECT_EQ(t->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(t->isActive());
    QTimer *once = xr::form::Timer(&owner, "Timer1", 50, true, true);
    EXPECT_TRUE(once->isSingleShot());
    EXPECT_TRUE(once->isActive());
}

TEST(MessageSeam, TheHookSeesMessagesAndAnswersQuestions)
{
    QStringList seen;
    // The hook receives each text with a flag that marks questions, and it returns the answer.
    // Here the answer is "yes" when the text contains "да", so "скажи да" gives true and "скажи
    // нет" gives false.
    SetMessageHook([&](const QString &text, bool question) {
        seen << (question ? QStringLiteral("?") : QString()) + text;
        return text.contains(QStringLiteral("да"));
    });
    ShowMessage(QStringLiteral("Сообщение отправлено!"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("скажи да")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("скажи нет")));
    EXPECT_EQ(seen, (QStringList{"Сообщение отправлено!", "?скажи да", "?скажи нет"}));
    // The empty hook restores real message boxes for later tests.
    SetMessageHook({});
}

TEST(MessageSeam, RealBoxesCloseWhenAskedAndAnswerNo)
{
    SetMessageHook({});
    qunsetenv("XR_MESSAGE_LOG");
    int openSeen = -1;
    // The timer fires 100 ms later, while the modal box is open. It records how many boxes are
    // open, then closes them, which lets ShowMessage return.
    QTimer::singleShot(100, [&] {
        openSeen = OpenMessageBoxes();
        CloseMessageBoxes();
    });
    ShowMessage(QStringLiteral("Не могу загрузить настройки из config.ini")); // returns once closed
    EXPECT_EQ(openSeen, 1);
    EXPECT_EQ(OpenMessageBoxes(), 0);

    QTimer::singleShot(100, [] { CloseMessageBoxes(); });
    // A question box that is closed without a button press answers no.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Выйти?")));

    // Answered by the user: "Да".
    QTimer::singleShot(100, [] {
        // Clicks the "Да" button on every open message box, so AskYesNo returns true.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == QStringLiteral("Да"))
                        b->click();
    });
    EXPECT_TRUE(AskYesNo(QStringLiteral("Выйти?")));
}

} // namespace
