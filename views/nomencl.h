#pragma once
// XR Report Interface - Номенклатура: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);
};
