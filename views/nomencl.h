#pragma once
// XR Report Interface - Номенклатура: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class QTimer;

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);

    // Shows the window (or brings it to the front), starts Timer1, focuses the search box (menu "Номенклатура" / "Просмотр").
    void OpenFromMenu();

    QTimer *Timer1 = nullptr;
};
