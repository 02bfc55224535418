#pragma once
// XR Report Interface - Номенклатура: the goods catalogue (base\database.dbf) in a grid,
// the barcodes of the selected goods, the step search down and up, the exact barcode
// lookup and the hand-over to the substring search. Created hidden at start; closing
// it only hides it.
#include "Catalogue.h"
#include "DBF.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class TForm9;
class TStringGrid;

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);

    // Shows the window (or brings it to the front), starts Timer1, focuses the search box
    // and makes "Найти вниз" the default button (menu "Номенклатура" / "Просмотр").
    void OpenFromMenu();
    // The search window that "По вхождению" hands over to (set by the program entry).
    void SetSearchWindow(TForm9 *search) { search_ = search; }

    TStringGrid *sg1 = nullptr;
    QListWidget *ListBox1 = nullptr; // "Штрих-коды товара:"
    QGroupBox *GroupBox1 = nullptr;  // "Поиск:"
    QLineEdit *Edit1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "По коду"
    QCheckBox *CheckBox2 = nullptr; // "По наимен."
    QCheckBox *CheckBox3 = nullptr; // "По цене"
    QPushButton *Button3 = nullptr; // "Найти вниз"
    QPushButton *Button4 = nullptr; // "Найти вверх"
    QPushButton *Button5 = nullptr; // "По вхождению"
    QPushButton *Button2 = nullptr; // "Обновить {Crtl+R}", Ctrl+R
    QPushButton *Button1 = nullptr; // "Закрыть"
    QTimer *Timer1 = nullptr;       // 50 ms, once: loads the grid
    TDBF DBF1{QStringLiteral("DBF1")};

public slots:
    void FormCreate();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void sg1SelectCell(int col, int row);
    // Enter in the search box: the goods with exactly this barcode, else the step search
    // of the default button.
    void Edit1ReturnPressed();

private:
    void LoadGrid();
    void ShowBarcodes(int recNo);
    void ShowFound(int row);
    void StepSearch(xr::views::SearchDirection direction);
    void MakeDefault(QPushButton *button);

    xr::views::CatalogueIndex index_; // the grid's texts for the searches
    TForm9 *search_ = nullptr;
};
