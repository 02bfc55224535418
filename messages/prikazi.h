#pragma once
// Приказы...: the orders list. Lists the order files of the orders folder on the
// all-users desktop with their number and date, searches the list and opens the
// selected order in the order text window. Created hidden at start; closing it only hides it.
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTimer;
class TForm11;
class TStringGrid;

class TForm10 : public QWidget {
    Q_OBJECT
public:
    explicit TForm10(QWidget *parent = nullptr);

    // The window that "Открыть выбранный" opens (set by the program entry).
    void SetOrderWindow(TForm11 *window) { orderWindow_ = window; }

    // Starts Timer1 and shows the list (menu "Поступления" / "Приказы").
    void OpenFromMenu();

    TStringGrid *sg1 = nullptr;
    QLineEdit *LabeledEdit1 = nullptr;
    QPushButton *Button1 = nullptr; // "Открыть выбранный"
    QPushButton *Button2 = nullptr; // "Закрыть"
    QPushButton *Button3 = nullptr; // "Вверх"
    QPushButton *Button4 = nullptr; // "Вниз"
    QTimer *Timer1 = nullptr;

    // Builds the list; a build asked for while one runs follows it.
    void Timer1Timer();
    void sg1SelectCell(int col, int row);
    // "Открыть выбранный" and a double click on the grid.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // The grid row last selected by the user (1 at start); "Открыть выбранный" opens it.
    int SelectedOrderRow() const { return selectedRow_; }

private:
    void buildList();
    void search(bool down);

    TForm11 *orderWindow_ = nullptr;
    int selectedRow_ = 1;
    bool building_ = false;
    bool buildAgain_ = false;
};
