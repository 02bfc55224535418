#pragma once
// Отправка сообщения: the message composer. Packs the subject and the body (and a
// temp\include.xls put in place by another party) into a package in mail\upload\ and
// records it in base\mail_up.dbf for the exchange module. Created hidden at start;
// closing it only hides it, subject and body stay.
#include "DBF.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QWidget>

class QAction;
class QComboBox;
class QFontDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;

// The body's font dialog: font, style and size as the font chooser offers them, and one
// of the sixteen standard colours.
class TFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFontDialog(QWidget *parent = nullptr);

    QFont Font() const;
    void SetFont(const QFont &font);
    QColor Colour() const;
    void SetColour(const QColor &colour); // one of the sixteen; another colour is added to the list

    // Takes over what the user chose.
    void accept() override;

private:
    // The font given or last chosen: the chooser shows the nearest installed one, the
    // font itself stays as it was set until the user confirms a choice.
    QFont font_;
    QFontDialog *fonts_ = nullptr;
    QComboBox *colours_ = nullptr;
};

class TForm14 : public QWidget {
    Q_OBJECT
public:
    explicit TForm14(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;       // "Адресаты:"
    QListWidget *ListBox1 = nullptr; // the one recipient "Всем"
    QLabel *Label2 = nullptr;       // "Кому:"
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr; // "Добавить"
    QPushButton *Button2 = nullptr; // "Убрать"
    QPushButton *Button3 = nullptr; // "Всем"
    QPushButton *Button5 = nullptr; // "Очистить"
    QLabel *Label3 = nullptr;       // "Тема:"
    QLineEdit *Edit1 = nullptr;     // subject
    QTextEdit *RichEdit1 = nullptr; // body
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;          // "Шрифт"
    TFontDialog *FontDialog1 = nullptr;
    QPushButton *Button4 = nullptr; // "Отправить"
    QPushButton *Button6 = nullptr; // "Закрыть"

    // "Шрифт": the chosen font and colour go to the body's selection (or what is typed next).
    void N1Click();
    // "Отправить": checks, packs, places the package in mail\upload\ and records it.
    void Button4Click();
    void Button6Click();

private:
    TDBF DBF1;
};
