#pragma once
// Запросить отчет за период: asks the chosen registers to unload their reports of a
// date range again (unload.flr in c:\T_pos\pos0<N>). Created hidden at start; closing
// it only hides it.
#include "UnloadRequestForm.h"

class QDateEdit;

class TForm5 : public TUnloadRequestForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // what to do
    QLabel *Label3 = nullptr; // "Формат даты: ДД.ММ.ГГ"
    QLabel *Label2 = nullptr; // "Выгрузить с:"
    QDateEdit *DTP1 = nullptr;
    QLabel *Label4 = nullptr; // "по"
    QDateEdit *DTP2 = nullptr;
    QLabel *Label5 = nullptr; // notice, hidden until a request was written

protected:
    QByteArray RequestText() const override;
};
