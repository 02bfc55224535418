#pragma once
// Form11: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm11 : public QWidget {
    Q_OBJECT
public:
    explicit TForm11(QWidget *parent = nullptr);
};
