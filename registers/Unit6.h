#pragma once
// Запрос на полную выгрузку: asks the chosen registers to unload all their reports again
// (unload.flr in c:\T_pos\pos0<N>). Created hidden at start; closing it only hides it.
#include "UnloadRequestForm.h"

class TForm6 : public TUnloadRequestForm {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);

    QLabel *StaticText1 = nullptr; // "Выбирите кассы, на которые отправить запрос:"
    QLabel *Label1 = nullptr;      // notice, hidden until a request was written

protected:
    QByteArray RequestText() const override;
};
