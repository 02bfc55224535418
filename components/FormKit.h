#pragma once
// The form kit: how every window builds its elements. Each helper gives the element
// its element name (objectName, the name of the window definition) and an accessible
// name a person would read: the caption, or for a list, grid or edit box the title or
// label beside it. Tests find elements by element name; screen readers and desktop
// automation find them by accessible name.
#include <QLabel>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QTimer;
class QWidget;

// A label whose text changes (a hint, a notice): its accessible name always equals what
// it shows, so a screen reader reads the text itself.
class TLiveLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLiveLabel(const QString &text, QWidget *parent = nullptr);
    void setText(const QString &text); // hides QLabel::setText: keeps the name in step
};

namespace xr::form {

// Element name and accessible name of any element.
void Name(QWidget *w, const char *name, const QString &accessibleName);
// A window: element name, caption (exactly as given) and accessible name; the
// accessible name follows the caption whenever the window sets another, and Esc that
// no control takes presses the window's EscapeButton (a dialog: its reject).
void Window(QWidget *window, const char *name, const QString &caption);

// A button; Enter pressed on it while it has the focus presses it, as Space does.
QPushButton *Button(QWidget *parent, const char *name, const QString &caption);
// The window's way out that Esc presses: its visible, enabled button captioned
// "Отмена", "Закрыть", "Выход" or "Нет"; null when it has none (Esc then closes it).
QPushButton *EscapeButton(QWidget *window);
// F10 opens the window's menu bar at its first menu.
void MenuBarKey(QMenuBar *bar);
// A label with fixed text (accessible name = text).
QLabel *Label(QWidget *parent, const char *name, const QString &text);
TLiveLabel *LiveLabel(QWidget *parent, const char *name, const QString &text);
QLineEdit *Edit(QWidget *parent, const char *name, const QString &title);
QCheckBox *CheckBox(QWidget *parent, const char *name, const QString &caption, bool checked, bool enabled = true);
QComboBox *ComboBox(QWidget *parent, const char *name, const QString &title);
QListWidget *List(QWidget *parent, const char *name, const QString &title);
QPlainTextEdit *Memo(QWidget *parent, const char *name, const QString &title, bool readOnly);
// Date picker (regional short date) and time picker (regional long time).
QDateEdit *DatePicker(QWidget *parent, const char *name, const QString &title);
QTimeEdit *TimePicker(QWidget *parent, const char *name, const QString &title);

// A timer of a window. All of them are precise timers: a 40-minute interval fires
// within a second of its due time, not up to 5 % late as coarse timers may.
QTimer *Timer(QObject *owner, const char *name, int intervalMs, bool running, bool singleShot = false);

// A label above `content` (the label's buddy), optionally `extra` below it.
QWidget *Titled(const QString &title, QWidget *content, QWidget *extra = nullptr);

// Makes a window visible and brings it to the front.
void ShowAndRaise(QWidget *window);
// Centres a window of the given size on the primary screen.
void CenterOnScreen(QWidget *window);

} // namespace xr::form
