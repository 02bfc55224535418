#pragma once
// Поиск по вхождению: every goods entry of the catalogue snapshot that contains a text
// in its code, name or price. Created hidden at start; closing it only hides it.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TStringGrid;

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget *parent = nullptr);

    // "По вхождению" of the catalogue window (after it rebuilt the snapshot): shows the
    // window with the catalogue's three choices and search text, and starts Timer1, so
    // the search runs once a moment later.
    void OpenFromCatalogue(bool byCode, bool byName, bool byPrice, const QString &text);

    TStringGrid *sg1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "По коду"
    QCheckBox *CheckBox2 = nullptr; // "По наимен."
    QCheckBox *CheckBox3 = nullptr; // "По цене"
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button2 = nullptr; // "Найти", the default button
    QPushButton *Button1 = nullptr; // "Закрыть"
    QTimer *Timer1 = nullptr;       // 50 ms, once: runs the search

public slots:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Search();
};
