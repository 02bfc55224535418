#pragma once
// The order text window: shows one order file and finds words in it ("Найти далее").
// Created hidden at start; closing it only hides it.
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TForm11 : public QWidget {
    Q_OBJECT
public:
    explicit TForm11(QWidget *parent = nullptr);

    // Loads the order file at hostPath, titles the window "Приказ № " + number and
    // shows it (the orders list's "Открыть выбранный"). A file too large to be an
    // order or one that cannot be read is refused with a message; false then.
    bool OpenOrder(const QString &hostPath, const QString &number);

    QPlainTextEdit *Memo1 = nullptr;
    QLineEdit *LabeledEdit1 = nullptr;
    QPushButton *Button3 = nullptr; // "Найти далее"
    QPushButton *Button1 = nullptr; // "Закрыть"

    // "Найти далее", Enter in the search box or in Memo1.
    void Button3Click();
    void Button1Click();

    // Where the next search starts (offset into the text with CR LF line ends); kept
    // across orders and changes of the search text, 0 after "not found".
    int SearchPosition() const { return position_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList lines_;
    int position_ = 0;
};
