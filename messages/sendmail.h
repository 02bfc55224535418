#pragma once
// Отправка сообщения: window of the console, created hidden at start; closing it only hides it.
#include <QWidget>

class TForm14 : public QWidget {
    Q_OBJECT
public:
    explicit TForm14(QWidget *parent = nullptr);
};
