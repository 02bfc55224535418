#pragma once
// Administrator password dialog: the right password switches administrator mode on.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void OKBtnClick();
    void CancelBtnClick();

    // Esc and the window's close button act as Cancel: the dialog only hides.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};
