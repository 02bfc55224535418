#pragma once
// Запрос полной версии документов: the list of documents to ask the central database
// for in full; written as getdoc.lst for the exchange module. Created hidden at start;
// closing it only hides it.
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TForm16 : public QWidget {
    Q_OBJECT
public:
    explicit TForm16(QWidget *parent = nullptr);

    // Shows the window with an empty list, no type chosen and today's date (menu
    // "Документы" / "Запросить документы в развернутом виде").
    void OpenFromMenu();

    QLabel *Label1 = nullptr; // "Запрос документов:"
    QListWidget *ListBox1 = nullptr;
    QLineEdit *LabeledEdit1 = nullptr; // "Номер документа:"
    QComboBox *ComboBox1 = nullptr;    // "Тип документа:"
    QDateEdit *DateTimePicker1 = nullptr; // "Дата документа:"
    QPushButton *Button1 = nullptr; // "Добавить в список"
    QPushButton *Button3 = nullptr; // "Запросить документы"
    QPushButton *Button2 = nullptr; // "Отмена"

    void Button1Click();
    void Button3Click();
    void Button2Click();
};
