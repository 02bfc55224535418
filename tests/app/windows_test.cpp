// All nineteen windows as the program entry makes them, in a store folder of their own:
// what a screen reader and a keyboard user meet in each of them.
#include "ConsoleApp.h"
#include "StoreTables.h"
#include "TStringGrid.h"
#include "FormKit.h"
#include "ShowMessage.h"
#include "StoreFixture.h"
#include "Unit16.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "dialog1.h"
#include "dialog2.h"
#include "kass_book.h"
#include "mail.h"
#include "mail2.h"
#include "nomencl.h"
#include "passdial.h"
#include "prikazi.h"
#include "prikazi2.h"
#include "sendmail.h"
#include "serch.h"
#include "xrinterface.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Asks Qt's accessibility layer for the interface a screen reader uses and returns its Name text.
// When no interface exists it returns an empty string, so a comparison with an expected caption
// fails instead of crashing.
QString accessibleName(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}

// Each test gets a fresh store folder as the current directory, a main window with its start-up
// timers stopped, and the other windows from CreateWindows. Messages go into messages_ rather than
// onto the screen. TearDown undoes these steps in reverse order.
class AllWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous directory is kept so TearDown can return to it. With the store as the
        // current directory, relative paths resolve inside it, such as the "base" folder made in
        // the layout test.
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        // This is set before TForm1 is constructed, so anything that reads this variable while the
        // windows are built sees the store's start-up folder.
        qputenv("XR_STARTUP_DIR", store_.startupDir().toLocal8Bit());
        // Copies the about and help texts from the build's binary folder into the store under the
        // same names.
        for (const char *f : {"about.txt", "help.txt"})
            QFile::copy(QStringLiteral(XR_BIN_DIR "/") + QLatin1String(f), store_.path(QLatin1String(f)));
        // Every text passed to the show-message hook is collected in messages_ instead of being
        // shown. TearDown installs an empty hook again.
        SetShowMessageHook([this](const QString &m) { messages_ << m; });
        QApplication::setApplicationName(QStringLiteral("XR Report Interface")); // as the program entry
        // The Russian translation is installed on the running application before any window
        // exists. The Russian-language test depends on it.
        SpeakRussian(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        form1_ = std::make_unique<TForm1>();
        // Only the windows: no start-up timers, no monitor.
        form1_->Timer1->stop();
        form1_->tmrtermtimer->stop();
        // CreateWindows fills w_ with the other windows, and others_ keeps the returned widgets
        // alive for the test. SetWindows then hands the main window the same set.
        others_ = CreateWindows(w_);
        form1_->SetWindows(w_);
    }
    void TearDown() override
    {
        // The main window, which was handed w_, is destroyed before the widgets in others_ that it
        // was given.
        form1_.reset();
        others_.clear();
        SetShowMessageHook({});
        QDir::setCurrent(old_);
    }

    // Every window with the caption it has when it is first shown.
    struct Window {
        QWidget *widget;
        QString caption;
    };
    // Index 0 is always the main window, and the Esc test relies on that when it starts at 1. The
    // main window's title is built at run time, so its expected caption is read from the window
    // itself and checked separately with startsWith.
    std::vector<Window> windows() const
    {
        // The captions are UTF-8 source literals, so they are turned into QString with fromUtf8.
        const auto s = [](const char *t) { return QString::fromUtf8(t); };
        return {{form1_.get(), form1_->windowTitle()},
                {w_.Form2, s("О программе")},
                {w_.Form3, s("Статистика по Отчетам")},
                {w_.Form4, s("Статистика Поступлений")},
                {w_.Form5, s("Запросить отчет за период")},
                {w_.Form6, s("Запрос на полную выгрузку")},
                {w_.Form7, s("Помощь")},
                {w_.PasswordDlg, s("Пароль администратора")},
                {w_.Form8, s("XR Report Interface - Номенклатура")},
                {w_.Form9, s("Поиск по вхождению")},
                {w_.OKBottomDlg, s("Подтверждение отправки отчета...")},
                {w_.ExportDialog, s("Формирования справочника товаров")},
                {w_.Form10, s("Приказы...")},
                {w_.Form11, s("Приказ № ")},
                {w_.Form12, s("Почта")},
                {w_.Form13, s("Вложение")},
                {w_.Form14, s("Отправка сообщения")},
                {w_.Form15, s("Кассовая Книга")},
                {w_.Form16, s("Запрос полной версии документов")}};
    }

    // Shows a window and makes it the active one, as a click on it would.
    static bool activate(QWidget *w)
    {
        w->show();
        w->raise();
        w->activateWindow();
        // Waits up to 2000 ms for the window to become active. It returns false on timeout, and
        // every caller ASSERTs on that result, which stops the test rather than sending keys to a
        // window that is not active.
        return QTest::qWaitForWindowActive(w, 2000);
    }
    // The controls of a window that Tab reaches: visible, enabled, taking Tab focus
    // and not handing it on to another control.
    static QSet<QWidget *> tabStops(QWidget *window)
    {
        QSet<QWidget *> out;
        // findChildren searches recursively, so nested controls count. The window() check leaves
        // out children that are top-level windows of their own. A control with a focus proxy is
        // skipped because Tab lands on the proxy, which is counted itself if it qualifies.
        for (QWidget *c : window->findChildren<QWidget *>())
            if (c->window() == window && c->isVisibleTo(window) && c->isEnabled() && !c->focusProxy() &&
                (c->focusPolicy() & Qt::TabFocus))
                out.insert(c);
        return out;
    }

    // Constructed before SetUp runs, so its path already exists when SetUp changes into it.
    StoreFolder store_{true, false};
    // The working directory before SetUp, restored in TearDown.
    QString old_;
    // Texts received by the show-message hook installed in SetUp.
    QStringList messages_;
    std::unique_ptr<TForm1> form1_;
    TAppWindows w_;
    // Owns the widgets CreateWindows returned. TearDown clears it after the main window is gone.
    std::vector<std::unique_ptr<QWidget>> others_;
};

TEST_F(AllWindows, ScreenReadersReadEveryCaption)
{
    const auto all = windows();
    // ASSERT stops here if the list has a different length, so the loop never checks a partial
    // list.
    ASSERT_EQ(all.size(), 19u);
    for (const Window &w : all) {
        // Names the window in every failure inside the loop.
        SCOPED_TRACE(w.widget->objectName().toStdString());
        EXPECT_EQ(w.widget->windowTitle(), w.caption);
        // A screen reader announces the accessible Name, not the title itself. This catches a
        // window whose accessible name was set to something other than its caption.
        EXPECT_EQ(accessibleName(w.widget), w.caption);
    }
    EXPECT_TRUE(form1_->windowTitle().startsWith(QStringLiteral("XR Report Interface v.")));

    // A caption set at run time: the order text window names the order it shows.
    store_.write(QStringLiteral("t0000001.txt"), "\xcf\xf0\xe8\xea\xe0\xe7 \xb9 12");
    // OpenOrder is given the file path and the number "12". The expected title is the fixed prefix
    // "Приказ № " from windows() followed by "12". ASSERT stops the test if the order could not be
    // opened.
    ASSERT_TRUE(w_.Form11->OpenOrder(store_.path(QStringLiteral("t0000001.txt")), QStringLiteral("12")));
    EXPECT_EQ(w_.Form11->windowTitle(), QStringLiteral("Приказ № 12"));
    EXPECT_EQ(accessibleName(w_.Form11), QStringLiteral("Приказ № 12"));
    w_.Form11->hide();
}

TEST_F(AllWindows, ScreenReadersReadTheMessageBoxTitle)
{
    // With an empty hook, ShowMessage and AskYesNo open real modal message boxes.
    SetMessageHook({}); // real boxes, answered by a timer
    struct Case {
        const char *what;
        std::function<void()> show;
    } cases[] = {{"message", [] { ShowMessage(QStringLiteral("Не верный пароль!")); }},
                 {"question", [] { AskYesNo(QStringLiteral("Отправить?")); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString title, name;
        // The zero-delay timer is queued before c.show() blocks. It therefore runs inside the
        // box's modal loop, records the title and accessible name of the visible box, and then
        // closes it so that c.show() returns.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    title = box->windowTitle();
                    name = accessibleName(box);
                }
            CloseMessageBoxes();
        });
        c.show();
        // This is the application name set in SetUp, and every box must carry it as its title.
        EXPECT_EQ(title, QStringLiteral("XR Report Interface"));
        // The screen reader must announce the same text that is shown as the title.
        EXPECT_EQ(name, title);
    }
}

TEST_F(AllWindows, EscLeavesEverySecondaryWindowItsOwnWay)
{
    const auto all = windows();
    for (size_t i = 1; i < all.size(); ++i) { // the main window has no way out by Esc
        QWidget *w = all[i].widget;
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_TRUE(activate(w));
        // Esc goes to the focused control because that is where a real key press lands, and a
        // control can consume Esc before the window sees it. If nothing has focus, the window
        // itself receives the key.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(focus, Qt::Key_Escape);
        // The failure message names the focus holder so that a control that swallowed Esc can be
        // found.
        EXPECT_FALSE(w->isVisible()) << "focus was on " << focus->objectName().toStdString();
        // The window is hidden even when Esc failed, so a failure leaves nothing shown for the
        // next window.
        w->hide();
    }
    // The confirmation window answers "Нет": its way out is that button.
    EXPECT_EQ(xr::form::EscapeButton(w_.OKBottomDlg), w_.OKBottomDlg->CancelBtn);
    // Form15 and Form16 have no named field for their way out, so their escape buttons are
    // identified by their text.
    EXPECT_EQ(xr::form::EscapeButton(w_.Form15)->text(), QStringLiteral("Выход"));
    EXPECT_EQ(xr::form::EscapeButton(w_.Form16)->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(form1_->isHidden()) << "Esc never ends the program";
}

TEST_F(AllWindows, TabAndShiftTabReachEveryControlAndLeaveEachOne)
{
    for (const Window &w : windows()) {
        SCOPED_TRACE(w.widget->objectName().toStdString());
        ASSERT_TRUE(activate(w.widget));
        // Tab stops are computed after activation, because the window must be shown for the
        // visibility checks to hold.
        const QSet<QWidget *> stops = tabStops(w.widget);
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            // A date or time edit takes Tab from one part of its date to the next (day,
            // month, year) before it lets go; no control keeps it longer.
            QSet<QWidget *> met;
            int kept = 0;
            // The bound allows each stop several presses, because a date edit holds Tab for up to
            // two presses, plus some margin. For example, 5 stops give 24 presses per direction.
            for (int n = 0; n < 4 * stops.size() + 4; ++n) {
                QWidget *before = QApplication::focusWidget();
                // Every press must leave some widget focused. A null value means focus was lost
                // entirely.
                ASSERT_NE(before, nullptr);
                met.insert(before);
                QTest::keyClick(before, key);
                // kept counts consecutive presses that left focus where it was and resets to 0 on
                // any move. A date edit goes day, month, year: kept becomes 1, then 2, and the
                // next press must leave.
                kept = QApplication::focusWidget() == before ? kept + 1 : 0;
                // With a single stop, Tab may rightly stay on that control, so the check applies
                // only to windows with more than one stop.
                if (stops.size() > 1) {
                    ASSERT_LT(kept, 3) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab") << " is kept by "
                                       << before->objectName().toStdString() << " ("
                                       << before->metaObject()->className() << ")";
                }
            }
            // met also holds the control focused before the first press, so a stop that only
            // starts with focus still counts as reached.
            for (QWidget *c : stops)
                EXPECT_TRUE(met.contains(c)) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab") << " never reaches "
                                             << c->objectName().toStdString() << " ("
                                             << c->metaObject()->className() << ")";
        }
        w.widget->hide();
    }
}

TEST_F(AllWindows, TabFollowsTheReadingOrder)
{
    // A control beside a taller one reads with it; a search box before its buttons.
    struct Case {
        QWidget *window;
        const char *from, *to;
    } cases[] = {{w_.Form8, "sg1", "ListBox1"},       {w_.Form8, "ListBox1", "Edit1"},
                 {w_.Form10, "sg1", "LabeledEdit1"},  {w_.Form10, "LabeledEdit1", "Button3"},
                 {w_.Form10, "Button1", "Button2"},   {w_.Form12, "LabeledEdit1", "Button1"},
                 {w_.Form16, "ListBox1", "LabeledEdit1"}, {w_.Form16, "DateTimePicker1", "Button1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString() + " " + c.from);
        ASSERT_TRUE(activate(c.window));
        // The control is looked up by its object name anywhere under the window.
        auto *from = c.window->findChild<QWidget *>(QLatin1String(c.from));
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::OtherFocusReason);
        QWidget *next = from;
        // Up to three presses are sent while focus stays on from, because DateTimePicker1 passes
        // Tab between its date parts before letting go.
        for (int n = 0; n < 3 && next == from; ++n) { // a date edit takes Tab part by part
            QTest::keyClick(from, Qt::Key_Tab);
            next = QApplication::focusWidget();
        }
        ASSERT_NE(next, nullptr);
        // Names are compared, not pointers, so a failure prints which control Tab reached instead.
        EXPECT_EQ(next->objectName().toStdString(), c.to);
    }
    for (const Case &c : cases)
        c.window->hide();
}

TEST_F(AllWindows, EnterPressesTheFocusedButtonAndF10OpensTheMenuBar)
{
    // Enter on a button of a window (not a dialog) presses it.
    ASSERT_TRUE(activate(w_.Form2));
    // Form2 is a plain window, so Enter reaches the button itself. The button is expected to close
    // Form2.
    w_.Form2->Button1->setFocus();
    QTest::keyClick(w_.Form2->Button1, Qt::Key_Return);
    EXPECT_FALSE(w_.Form2->isVisible());

    ASSERT_TRUE(activate(form1_.get()));
    // Nothing in the menu bar is active before F10, so the checks that follow see the effect of
    // F10 alone.
    EXPECT_EQ(form1_->menuBar()->activeAction(), nullptr);
    QTest::keyClick(form1_.get(), Qt::Key_F10);
    ASSERT_NE(form1_->menuBar()->activeAction(), nullptr);
    // F10 activates the first menu of the bar.
    EXPECT_EQ(form1_->menuBar()->activeAction(), form1_->menuBar()->actions().first());
    // Esc leaves the menu bar before the window is hidden.
    QTest::keyClick(form1_->menuBar(), Qt::Key_Escape);
    form1_->hide();
}

TEST_F(AllWindows, QtSpeaksRussianAndWeeksStartOnMonday)
{
    // (Qt's Russian keeps "OK" as it is.)
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    // The '&' mnemonic markers are removed, since the translated texts may place one anywhere in
    // the word.
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("Сохранить"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), QStringLiteral("Закрыть"));

    // Each of the three date pickers must pop up a calendar that starts its weeks on Monday and
    // names the months in Russian.
    for (QDateEdit *picker : {w_.Form5->DTP1, w_.Form15->DateTimePicker1, w_.Form16->DateTimePicker1}) {
        SCOPED_TRACE(picker->objectName().toStdString());
        EXPECT_TRUE(picker->calendarPopup());
        QCalendarWidget *calendar = picker->calendarWidget();
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
        // Shows March 2026, so the month button must read "март".
        calendar->setCurrentPage(2026, 3);
        // Qt's calendar names its month button "qt_calendar_monthbutton". The test finds the
        // button by that object name.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        // The text is lowercased so the comparison does not depend on how the locale capitalises
        // the month.
        EXPECT_EQ(month->text().toLower(), QStringLiteral("март"));
        // The header row of the month: Monday first, Russian short day names.
        EXPECT_EQ(calendar->locale().dayName(Qt::Monday, QLocale::ShortFormat).toLower(), QStringLiteral("пн"));
    }
}

TEST_F(AllWindows, DatesAreTypedInTheirShownForm)
{
    QDateEdit *picker = w_.Form5->DTP1;
    ASSERT_TRUE(activate(w_.Form5));
    // Every case is typed into the day.month.year format.
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    struct Case {
        const char *typed;
        QDate expected; // invalid: refused as Qt's date edit refuses it (a valid date, not this one)
    } cases[] = {{"05.03.2026", QDate(2026, 3, 5)},
                 {"05032026", QDate(2026, 3, 5)},
                 {"29.02.2024", QDate(2024, 2, 29)},
                 {"31.04.2026", QDate()},
                 {"7.1", QDate()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 13.12.2025, so a refused input can be told apart from the typed
        // one.
        const QDate before(2025, 12, 13);
        picker->setDate(before);
        picker->setFocus();
        // Typing starts in the day section, as it does when the user enters the box from its
        // start.
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        QTest::keyClick(picker, Qt::Key_Tab); // leaving the box takes the date
        if (c.expected.isValid())
            EXPECT_EQ(picker->date(), c.expected) << picker->text().toStdString();
        else
            EXPECT_NE(picker->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(picker->date().isValid());
    }
}

TEST_F(AllWindows, LongTextsScrollByKeyboard)
{
    QStringList lines;
    // 300 lines are far more than any of these windows shows at once, so a vertical scroll bar is
    // needed.
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("Строка %1 текста, который длиннее окна.").arg(i);
    struct Case {
        QWidget *window;
        QPlainTextEdit *memo;
    } cases[] = {{w_.Form2, w_.Form2->Memo1}, {w_.Form7, w_.Form7->Memo1}, {w_.Form11, w_.Form11->Memo1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        // The text is set before activation so the layout already includes the scroll bar when the
        // window is shown.
        c.memo->setPlainText(lines.join(QLatin1Char('\n')));
        ASSERT_TRUE(activate(c.window));
        c.memo->setFocus();
        QScrollBar *bar = c.memo->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        ASSERT_GT(bar->maximum(), 0);
        QTest::keyClick(c.memo, Qt::Key_End, Qt::ControlModifier);
        EXPECT_GT(bar->value(), 0);
        // cursorRect is in viewport coordinates. After Ctrl+End the caret sits on the last line,
        // and that line must be scrolled into view.
        EXPECT_TRUE(c.memo->viewport()->rect().contains(c.memo->cursorRect())) << "the last line is in sight";
        QTest::keyClick(c.memo, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), 0);
        // Two pages down give PageUp room to move back while the bar is still away from the top.
        QTest::keyClick(c.memo, Qt::Key_PageDown);
        QTest::keyClick(c.memo, Qt::Key_PageDown);
        EXPECT_GT(bar->value(), 0);
        const int down = bar->value();
        QTest::keyClick(c.memo, Qt::Key_PageUp);
        EXPECT_LT(bar->value(), down);
        c.window->hide();
    }
}

// Every text of a window that does not get the room it needs in the font it is shown in:
// labels, buttons, check boxes, group titles, grid headers and grid cells.
QStringList cutOff(QWidget *window)
{
    QStringList out;
    // Formats an entry as the object name followed by the quoted text, for the failure message.
    const auto where = [](QWidget *w, const QString &text) {
        return w->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\"");
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Widgets in other top-level windows, and widgets hidden within this one, are not
        // measured.
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->text().isEmpty()) {
            const QFontMetrics fm(l->font());
            // Margins are taken off every side. For example, a 100x20 contents rectangle with
            // margin 2 leaves 96x16.
            const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            if (l->wordWrap()) {
                // A word-wrapping label only fails when the height it needs at its current width
                // is greater than its height. Such a failure is reported with "(lines)".
                if (l->heightForWidth(l->width()) > l->height())
                    out << where(l, l->text()) + QStringLiteral(" (lines)");
                continue;
            }
            // The bounding rectangle is measured inside a huge rectangle, so the text is not
            // clipped. The label's alignment flags are passed so that text with line breaks is
            // measured as it is laid out.
            const QRect need = fm.boundingRect(QRect(0, 0, 100000, 100000), int(l->alignment()), l->text());
            if (need.width() > room.width() || fm.height() > room.height())
                out << where(l, l->text());
        } else if (auto *p = qobject_cast<QPushButton *>(w); p && !p->text().isEmpty()) {
            // The room the style draws a button's text in.
            QStyleOptionButton opt;
            opt.initFrom(p);
            opt.text = p->text();
            // The style's contents rectangle is where it draws the text, inside the button's frame
            // and padding.
            const int room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
            // The '&' mnemonic marker is not drawn, so it is removed before measuring.
            const int need = QFontMetrics(p->font()).horizontalAdvance(QString(p->text()).remove(QLatin1Char('&')));
            if (need > room)
                out << where(p, p->text()) + QStringLiteral(" %1 > %2").arg(need).arg(room);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            // Push buttons are matched first because they are also abstract buttons. This branch
            // covers the others, such as check boxes, which are compared by their size hint.
            if (b->sizeHint().width() > b->width())
                out << where(b, b->text());
        } else if (auto *g = qobject_cast<QGroupBox *>(w); g && !g->title().isEmpty()) {
            // The group box's minimum size hint includes the width its title needs.
            if (g->minimumSizeHint().width() > g->width())
                out << where(g, g->title());
        } else if (auto *grid = qobject_cast<TStringGrid *>(w)) {
            QHeaderView *header = grid->horizontalHeader();
            QFont bold = header->font();
            bold.setBold(true); // the catalogue's headers are drawn bold over the plain ones
            const QFontMetrics headerFm(bold), cellFm(grid->font());
            // Each margin is doubled to cover both sides of the text. For example, if the column
            // is 150 px wide, a cell text 140 px wide with a 6 px margin (146 in all) fits.
            const int headerMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            for (int c = 0; c < grid->ColCount(); ++c) {
                const int room = grid->columnWidth(c);
                // Row 0 holds the header texts and is measured with the bold header font.
                if (headerFm.horizontalAdvance(grid->Cells(c, 0)) + headerMargin > room)
                    out << where(grid, grid->Cells(c, 0)) + QStringLiteral(" (header)");
                // Rows are scanned only up to 199, and the scan stops at the first cell that is
                // too wide, so each column is reported at most once for its cells.
                for (int r = 1; r < std::min(grid->RowCount(), 200); ++r)
                    if (cellFm.horizontalAdvance(grid->Cells(c, r)) + cellMargin > room) {
                        out << where(grid, grid->Cells(c, r));
                        break;
                    }
            }
        }
    }
    return out;
}

TEST_F(AllWindows, NothingIsCutOffAtTheLeastSizeNorAt1280x1024)
{
    // The demo store's catalogue in the catalogue and its search; the cash book's table.
    QDir().mkpath(QStringLiteral("base"));
    // A fixed seed of 7 gives the same 300 goods on every run.
    QRandomGenerator rng(7);
    const auto goods = sim::makeCatalogue(300, rng, QDate(2026, 12, 13));
    QString error;
    // createTable builds the catalogue table and fills it through the callback. On failure, error
    // holds the reason and is printed.
    ASSERT_TRUE(sim::createTable(sim::catalogueTable(), [&](TDBF &t) {
        for (const auto &g : goods)
            sim::appendGoods(t, g);
    }, error)) << error.toStdString();
    // Form8's handlers are called directly, in this order, instead of waiting for its timer or a
    // click.
    w_.Form8->Timer1Timer();
    w_.Form8->Button5Click();

    for (const Window &w : windows()) {
        SCOPED_TRACE(w.widget->objectName().toStdString());
        // Each window is measured at its own minimum size and at 1280x1024.
        const QSize least = w.widget->minimumSize();
        for (const QSize size : {least, QSize(1280, 1024)}) {
            w.widget->show();
            // Qt clamps resize to the window's minimum and maximum sizes, so the actual size can
            // differ from the one asked for. The failure message prints both.
            w.widget->resize(size);
            QTest::qWait(20); // layouts and the grids' column fitting
            // XR_SCREENSHOT_DIR: a picture of every window at both sizes, to look at.
            if (const QString shots = qEnvironmentVariable("XR_SCREENSHOT_DIR"); !shots.isEmpty())
                w.widget->grab().save(QStringLiteral("%1/%2-%3x%4.png")
                                          .arg(shots, w.widget->objectName())
                                          .arg(size.width())
                                          .arg(size.height()));
            // The list is joined and compared with an empty string, so one failure prints every
            // cut-off text of that size at once.
            EXPECT_EQ(cutOff(w.widget).join(QStringLiteral(", ")).toStdString(), "")
                << w.widget->width() << "x" << w.widget->height() << " for " << size.width() << "x" << size.height();
        }
        w.widget->hide();
    }
}

} // namespace
