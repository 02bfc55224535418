#pragma once
// Подтверждение отправки отчета...: asks whether the reports are to be requested again
// within 12 hours. Created hidden at start; shown without being modal.
#include <QDialog>
#include <functional>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlg(QWidget *parent = nullptr);

    // For the report request of the main window (Button1, N10): shows the window, clears
    // the answer and waits for it while the other windows stay usable. The wait ends with
    // "Да" or "Нет", when the window is closed by its frame (that answers "Нет"), and when
    // the program is ending (`programEnding` returns true, or the application is asked to
    // quit or exit; that answers "Нет" too). Returns the request-approved flag. A second call
    // while one waits only brings the window to the front and returns false.
    bool ConfirmReportRequest(const std::function<bool()> &programEnding);
    bool Waiting() const { return wait_ != nullptr; }

    QLabel *Label1 = nullptr;         // "Внимание!!!"
    QPlainTextEdit *Memo1 = nullptr;  // the nine lines
    QPushButton *OKBtn = nullptr;     // "Да"
    QPushButton *CancelBtn = nullptr; // "Нет"

    void OKBtnClick();
    void CancelBtnClick();

    // Esc and closing the window by its frame answer "Нет".
    void reject() override;

private:
    void Answer(bool approved);
    QEventLoop *wait_ = nullptr; // the wait for the answer while it runs
};
