#pragma once
// Почта: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class QTimer;

class TForm12 : public QWidget {
    Q_OBJECT
public:
    explicit TForm12(QWidget *parent = nullptr);

    // Current message row 1, shows the mailbox, selects row 1, starts Timer1 (menu "Почта" / "Посмотреть почту" and a click on a mail hint).
    void OpenMailbox();

    QTimer *Timer1 = nullptr;
};
