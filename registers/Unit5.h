#pragma once
// Запросить отчет за период: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
};
