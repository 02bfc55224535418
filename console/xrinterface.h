#pragma once
// TForm1: the main window of the console.
#include "ActivityLists.h"
#include "AppWindows.h"
#include "DBF.h"
#include "TableStamp.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class TLiveLabel;
class Tping;
namespace xr::requests {
struct CentralRequest;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The windows the menu and the hint line open (set by the program entry).
    void SetWindows(const TAppWindows &windows) { windows_ = windows; }

    // True when the program was asked to end (second instance, failed cash book
    // creation, terminate.txt, closing): the event loop has ended or is not started.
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
    TLiveLabel *p1 = nullptr;
    QPushButton *Button1 = nullptr;
    TLiveLabel *Label5 = nullptr;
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
    void N5Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N13Click();
    void N17Click();
    void N18Click();
    void N19Click();
    void N22Click();
    void N23Click();
    void N24Click();
    void N26Click();
    void N27Click();
    void N29Click();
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
    // Requests: reports of the registers, the windows for a period and a full unload,
    // stock balances and documents from the central database.
    void Button1Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void N30Click();
    void N31Click();
    void N32Click();
    void Timer4Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void BuildMenu();
    void RequestEnd();
    void StartMonitor();
    void StopMonitor();
    void AppendLog(const QStringList &lines);
    void ShowList(QListWidget *list, const QStringList &lines, bool scrollToEnd);
    void RequestReports();
    void RequestFromCentral(QAction *item, const xr::requests::CentralRequest &request);

    TAppWindows windows_;
    bool endRequested_ = false;
    Tping *ping_ = nullptr;
    // The console's own lists: event log, receipts, unsent reports.
    xr::activity::Gatherer gatherer_;
    xr::storage::StampedValue<int> unreadCount_, unsentCount_; // the poller's mail counts
    QStringList flagFiles_; // the poller's last reading, for the event log
    TDBF DBFlists_{QStringLiteral("DBFlists")};
};
