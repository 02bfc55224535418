#pragma once
// Кассовая Книга: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class QTimer;

class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(QWidget *parent = nullptr);

    // Sets the date and time pickers to now, shows the window, starts Timer1 (menu "Документы" / "Кассовая книга").
    void OpenFromMenu();

    QTimer *Timer1 = nullptr;
};
