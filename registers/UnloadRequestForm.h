#pragma once
// What the two report request windows TForm5 (a period) and TForm6 (full unload) have in
// common: the register check boxes with "На ВСЕ", "Выгрузить" and "Отмена", the notice
// label, and Timer1, which reads NPOS once.
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

class TUnloadRequestForm : public QWidget {
    Q_OBJECT
public:
    // Shows the window and enables "Выгрузить" (menu "Отчеты" / "Отправить запрос").
    void OpenFromMenu();

    QCheckBox *CheckBox1 = nullptr; // "Касса №1" .. "Касса №4"
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr; // "На ВСЕ"
    QPushButton *Button1 = nullptr; // "Выгрузить"
    QPushButton *Button2 = nullptr; // "Отмена"
    QTimer *Timer1 = nullptr;       // reads NPOS once

    void CheckBox5Click();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

    int Npos() const { return npos_; }

protected:
    // `name`: the element name of the window; `timerMs`: the interval of Timer1.
    TUnloadRequestForm(const char *name, const QString &caption, int timerMs, QWidget *parent);
    // The notice label (its element name differs per window), made by the subclass.
    void SetNotice(QLabel *notice) { notice_ = notice; }
    // The content of unload.flr for the request of this window.
    virtual QByteArray RequestText() const = 0;

private:
    QLabel *notice_ = nullptr;
    int npos_ = 1;
};
