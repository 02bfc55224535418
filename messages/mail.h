#pragma once
// Почта: the mailbox. Lists the received messages of base\mail_down.dbf, shows the text
// of the selected one, marks it read, searches the list and opens the attachment viewer.
// Created hidden at start; closing it only hides it.
#include "DBF.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class TForm13;
class TStringGrid;

class TForm12 : public QWidget {
    Q_OBJECT
public:
    explicit TForm12(QWidget *parent = nullptr);

    // The attachment viewer that "Открыть вложение" opens (set by the program entry).
    void SetAttachmentViewer(TForm13 *viewer) { viewer_ = viewer; }

    // Current message row 1, shows the mailbox, selects row 1, starts Timer1 (menu "Почта" / "Посмотреть почту" and a click on a mail hint).
    void OpenMailbox();

    TStringGrid *sg1 = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QLineEdit *LabeledEdit1 = nullptr;
    QPushButton *Button1 = nullptr; // "Вверх"
    QPushButton *Button2 = nullptr; // "Вниз"
    QPushButton *Button3 = nullptr; // "Открыть вложение"
    QPushButton *Button4 = nullptr; // "Закрыть"
    QTimer *Timer1 = nullptr;

    // Reads the list, then shows message 1.
    void Timer1Timer();
    // The user selected a row: it becomes the current message row and is shown.
    void sg1SelectCell(int col, int row);
    void Button1Click();
    void Button2Click();
    // "Открыть вложение", a double click or Enter in the grid.
    void Button3Click();
    void Button4Click();
    void LabeledEdit1Change();

    // Re-reads the grid from base\mail_down.dbf; a table that cannot be opened leaves it as it was.
    void RefreshList();
    // Shows the message of grid row r (= record r) and marks it read when it has no attachment.
    void ShowMessageRow(int r);

private:
    void search(bool down);
    // Shows temp\text.rtf within the bounds of a body, with a note when it is cut;
    // tooLargeToUnpack: the body was not unpacked, only the note is shown.
    void loadBody(bool tooLargeToUnpack);

    TDBF DBF;
    TForm13 *viewer_ = nullptr;
};
