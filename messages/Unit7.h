#pragma once
// Help window: shows help.txt from the current folder, loaded 100 ms after creation.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QTimer *Timer1 = nullptr; // one-shot, 100 ms, running from creation

    void Timer1Timer();
    void Button1Click();
};
