#pragma once
// Вложение: the attachment viewer. Shows include.xls of the current message row's
// package and marks the message read. Created hidden at start; closing it only hides it.
#include "DBF.h"

#include <QWidget>

class QPushButton;
class QTimer;
class TSheetView;

class TForm13 : public QWidget {
    Q_OBJECT
public:
    explicit TForm13(QWidget *parent = nullptr);

    // Shows the viewer and starts Timer1, which loads the attachment of the current
    // message row (the mailbox's "Открыть вложение").
    void OpenAttachment();

    TSheetView *Sheet1 = nullptr;
    QPushButton *Button1 = nullptr; // "Закрыть"
    QTimer *Timer1 = nullptr;

    // Clears the sheet, unpacks the package, marks the message read and starts loading
    // include.xls into the sheet (it shows "Загрузка..." until the sheet is there).
    void Timer1Timer();
    // Clears the sheet (an attachment still loading is given up) and hides the viewer.
    void Button1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearSheet();

    TDBF DBF;
};
