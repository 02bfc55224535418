#include "FormKit.h"

#include "Regional.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

TLiveLabel::TLiveLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setAccessibleName(text); }

void TLiveLabel::setText(const QString &text)
{
    QLabel::setText(text);
    setAccessibleName(text);
}

namespace {
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Kept by every window the kit names:
//  - the accessible name follows the caption whenever the caption changes, so a screen
//    reader reads what the title bar shows;
//  - Esc that no control took does what the window's way out does: it presses the
//    button captioned "Отмена", "Закрыть", "Выход" or "Нет", or, in a window without
//    one, closes the window as its frame does. A dialog answers Esc itself (reject).
class WindowKeeper : public QObject {
public:
    explicit WindowKeeper(QWidget *window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::WindowTitleChange)
            window_->setAccessibleName(window_->windowTitle());
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            giveRoom();
        if (event->type() == QEvent::Show && !ordered_) {
            ordered_ = true;
            readingOrder();
        }
        if (event->type() == QEvent::KeyPress && !qobject_cast<QDialog *>(window_)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                if (QPushButton *out = xr::form::EscapeButton(window_))
                    out->click();
                else
                    window_->close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window's size is the least it gets: when its texts need more room in the font
    // used, the window gets it (a window of fixed size stays fixed, at the larger size).
    void giveRoom()
    {
        QLayout *layout = window_->layout();
        if (!layout)
            return;
        const QSize least = window_->minimumSize();
        const QSize need = least.expandedTo(layout->totalMinimumSize());
        if (need == least)
            return;
        const bool fixed = window_->maximumSize() == least;
        window_->setMinimumSize(need);
        if (fixed)
            window_->setMaximumSize(need);
    }

    // Tab goes through the controls as they are read: line by line from the top, each
    // line from the left. Controls side by side with a taller one (a list beside its
    // fields) read as one line. Set once, when the window is first shown and laid out.
    void readingOrder()
    {
        struct Stop {
            QWidget *w;
            QRect r;
        };
        std::vector<Stop> stops;
        for (QWidget *c : window_->findChildren<QWidget *>())
            if (c->window() == window_ && !c->focusProxy() && (c->focusPolicy() & Qt::TabFocus) &&
                c->isVisibleTo(window_))
                stops.push_back({c, QRect(c->mapTo(window_, QPoint(0, 0)), c->size())});
        if (stops.size() < 2)
            return;
        std::stable_sort(stops.begin(), stops.end(),
                         [](const Stop &a, const Stop &b) { return a.r.top() < b.r.top(); });
        std::vector<Stop> ordered;
        for (size_t first = 0; first < stops.size();) {
            const int lineEnd = stops[first].r.top() + stops[first].r.height() / 2;
            size_t last = first + 1;
            while (last < stops.size() && stops[last].r.top() < lineEnd)
                ++last;
            std::stable_sort(stops.begin() + qsizetype(first), stops.begin() + qsizetype(last),
                             [](const Stop &a, const Stop &b) { return a.r.left() < b.r.left(); });
            ordered.insert(ordered.end(), stops.begin() + qsizetype(first), stops.begin() + qsizetype(last));
            first = last;
        }
        for (size_t i = 1; i < ordered.size(); ++i)
            QWidget::setTabOrder(ordered[i - 1].w, ordered[i].w);
    }

    QWidget *window_;
    bool ordered_ = false;
};

// A date picker that takes a date typed in its shown form ("05.03.2026"):
//  - a part filled with its last digit already moves on to the next part, so the
//    separator typed after it is taken as done instead of skipping a further part;
//  - what was typed in one go is taken whole once it reads as a date, so a day that
//    the month typed before the year did not allow (29.02 before 2024) is kept.
// A partial or impossible date is refused as the date edit refuses it.
class TypedDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        typed_.clear();
        QDateEdit::focusInEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString text = event->text();
        const bool digit = text.size() == 1 && text.at(0).isDigit();
        const bool separator = text.size() == 1 && text.at(0).isPunct();
        const Section before = currentSection();
        const bool movedOn = separator && digitIn_ != NoSection && digitIn_ != before;
        digitIn_ = digit ? before : NoSection;
        if (!movedOn)
            QDateEdit::keyPressEvent(event);
        else
            event->accept();
        if (!digit && !separator) {
            typed_.clear();
            return;
        }
        typed_ = (typed_ + text).right(displayFormat().size());
        const QDate whole = QDate::fromString(typed_, displayFormat());
        if (whole.isValid() && whole >= minimumDate() && whole <= maximumDate() && whole != date())
            setDate(whole);
    }

private:
    QString typed_;
    Section digitIn_ = NoSection;
};

// Enter on a focused button presses it, as Space does, in every window.
class ButtonKeys : public QObject {
public:
    static ButtonKeys *instance()
    {
        static QPointer<ButtonKeys> keys;
        if (!keys)
            keys = new ButtonKeys(QCoreApplication::instance());
        return keys;
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event)))
            if (auto *b = qobject_cast<QPushButton *>(watched); b && b->isEnabled()) {
                b->click();
                return true;
            }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

namespace xr::form {

void Name(QWidget *w, const char *name, const QString &accessibleName)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setAccessibleName(accessibleName);
}

void Window(QWidget *window, const char *name, const QString &caption)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
    window->setAccessibleName(caption);
    window->installEventFilter(new WindowKeeper(window));
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    Name(b, name, QString(caption).remove(QLatin1Char('&')));
    b->installEventFilter(ButtonKeys::instance());
    return b;
}

QPushButton *EscapeButton(QWidget *window)
{
    static const QStringList ways = {QStringLiteral("Отмена"), QStringLiteral("Закрыть"), QStringLiteral("Выход"),
                                     QStringLiteral("Нет")};
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->window() == window && b->isVisibleTo(window) && b->isEnabled() &&
            ways.contains(QString(b->text()).remove(QLatin1Char('&'))))
            return b;
    return nullptr;
}

void MenuBarKey(QMenuBar *bar)
{
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    f10->setObjectName(QStringLiteral("MenuBarKey"));
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        for (QAction *a : bar->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                bar->setFocus(Qt::ShortcutFocusReason);
                bar->setActiveAction(a);
                return;
            }
    });
}

QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    Name(l, name, text);
    return l;
}

TLiveLabel *LiveLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new TLiveLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QString &title)
{
    auto *e = new QLineEdit(parent);
    Name(e, name, title);
    return e;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const QString &caption, bool checked, bool enabled)
{
    auto *c = new QCheckBox(caption, parent);
    Name(c, name, caption);
    c->setChecked(checked);
    c->setEnabled(enabled);
    return c;
}

QComboBox *ComboBox(QWidget *parent, const char *name, const QString &title)
{
    auto *c = new QComboBox(parent);
    Name(c, name, title);
    return c;
}

QListWidget *List(QWidget *parent, const char *name, const QString &title)
{
    auto *l = new QListWidget(parent);
    Name(l, name, title);
    return l;
}

QPlainTextEdit *Memo(QWidget *parent, const char *name, const QString &title, bool readOnly)
{
    auto *m = new QPlainTextEdit(parent);
    Name(m, name, title);
    m->setReadOnly(readOnly);
    // A read-only text is still read by keyboard: arrows, Page Up/Down, Ctrl+Home/End.
    if (readOnly)
        m->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m->setTabChangesFocus(true); // Tab moves on to the next control, never into the text
    return m;
}

QDateEdit *DatePicker(QWidget *parent, const char *name, const QString &title)
{
    auto *d = new TypedDateEdit(QDate::currentDate(), parent);
    Name(d, name, title);
    d->setDisplayFormat(xr::platform::shortDateFormat());
    d->setCalendarPopup(true);
    // The popup in the regional language, the week starting on Monday.
    d->setLocale(xr::platform::displayLocale());
    d->calendarWidget()->setLocale(xr::platform::displayLocale());
    d->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    return d;
}

QTimeEdit *TimePicker(QWidget *parent, const char *name, const QString &title)
{
    auto *t = new QTimeEdit(QTime::currentTime(), parent);
    Name(t, name, title);
    t->setDisplayFormat(xr::platform::longTimeFormat());
    return t;
}

QTimer *Timer(QObject *owner, const char *name, int intervalMs, bool running, bool singleShot)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(intervalMs);
    t->setSingleShot(singleShot);
    if (running)
        t->start();
    return t;
}

QWidget *Titled(const QString &title, QWidget *content, QWidget *extra)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto *label = new QLabel(title);
    label->setBuddy(content);
    v->addWidget(label);
    v->addWidget(content, 1);
    if (extra)
        v->addWidget(extra);
    return box;
}

void ShowAndRaise(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void CenterOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace xr::form
