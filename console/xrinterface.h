#pragma once
// TForm1: the main window of the console.
#include "ActivityLists.h"
#include "DBF.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class Tping;
struct TMonitorSnapshot;

// Colour rules of the two owner-drawn status lists.
enum class StatusColour { Normal, Green, Red };
StatusColour ListBox1Colour(const QString &text); // register lines
StatusColour ListBox3Colour(const QString &text); // system lines

// First line of version.txt for the build version message; nullopt when unreadable.
QString BuildVersionMessage(const QString &versionTxtWinPath);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // True when the start-up asked the program to end (second instance, failed
    // cash book creation): the event loop ends as soon as it starts.
    bool EndRequested() const { return endRequested_; }

    // Elements (named as in the window definition; objectName equals the name).
    QListWidget *lbLog = nullptr;
    QPushButton *BConnect = nullptr;
    QPushButton *BDisconnect = nullptr;
    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QListWidget *ListBox3 = nullptr;
    QListWidget *ListBox4 = nullptr;
    QListWidget *ListBox5 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QLabel *p1 = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *btn1 = nullptr;

    QTimer *Timer1 = nullptr;
    QTimer *tmrtermtimer = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *ptimer = nullptr;
    QTimer *connecttimer = nullptr;
    QTimer *DisconnectT = nullptr;
    QTimer *Timer4 = nullptr;

    TDBF DBF2{QStringLiteral("DBF2")};
    TDBF DBF3{QStringLiteral("DBF3")};

    // Menu items
    QAction *N1 = nullptr;
    QAction *N22 = nullptr;
    QAction *N8 = nullptr;
    QAction *N24 = nullptr;
    QAction *N7 = nullptr;
    QAction *N10 = nullptr;
    QAction *N11 = nullptr;
    QAction *N12 = nullptr;
    QAction *N29 = nullptr;
    QAction *N30 = nullptr;
    QAction *N31 = nullptr;
    QAction *N32 = nullptr;
    QAction *N15 = nullptr;
    QAction *N16 = nullptr;
    QAction *N26 = nullptr;
    QAction *N27 = nullptr;
    QMenu *N17 = nullptr;
    QAction *N20 = nullptr;
    QAction *N23 = nullptr;
    QAction *N19 = nullptr;
    QAction *N18 = nullptr;
    QAction *N13 = nullptr;
    QAction *N6 = nullptr;
    QAction *N5 = nullptr;

public slots:
    void FormCreate();
    void btn1Click();
    void N1Click();
    void N6Click();
    void N17Click();
    void N19Click();
    void p1Click();
    void Timer1Timer();
    void tmrtermtimerTimer();
    void Timer3Timer();
    void ptimerTimer();
    void BConnectClick();
    void BDisconnectClick();
    void N15Click();
    void N16Click();
    void connecttimerTimer();
    void DisconnectTTimer();
    void N26Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void BuildMenu();
    void RequestEnd();
    void StartMonitor();
    void StopMonitor();
    void InitialInternetState();
    QWidget *Form(const char *objectName) const; // another window, by name

    void ShowForm(const char *objectName);
    void StartFormTimer(const char *objectName, const char *timerName);
    void AppendLog(const QStringList &lines);
    void ObserveForEventLog(const QStringList &processes, const TMonitorSnapshot &state,
                            const QStringList &registerLines);
    void RefreshExchangeLists();
    void DumpUi() const;

    bool endRequested_ = false;
    Tping *ping_ = nullptr;
    // Event log and the two exchange lists
    xr::activity::EventLog events_;
    xr::activity::Observation lastObservation_;
    bool firstObservation_ = true;
    QString uploadStamp_, downloadStamp_;
    TDBF DBFlists_{QStringLiteral("DBFlists")};
};
