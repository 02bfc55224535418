#pragma once
// About window: shows about.txt from the current folder.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// Reads a Windows-1251 text file (Windows-style relative path) with its line breaks
// made uniform; false when the file cannot be read.
bool LoadWin1251Text(const QString &winPath, QString &text);

class QPlainTextEdit;
class QPushButton;
// Fills a text window: a read-only Memo1 above a centred "Закрыть" Button1. Memo1 shows a vertical scroll bar only when asked.
void BuildTextWindow(QWidget *window, bool verticalScrollBar, QPlainTextEdit *&memo, QPushButton *&closeButton);

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;

    // Loads about.txt into Memo1 (called once, on creation).
    void FormCreate();
    void Button1Click();
};
