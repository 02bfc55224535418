/*
 * Builds and runs the console's main window: six status lists, the hint line, the request buttons,
 * the menu and seven timers. Construction ends in FormCreate's numbered start-up steps. When
 * Timer1 fires, it stops itself and starts the Tping monitor thread, the flag-file poller ptimer
 * and the process supervisor Timer3. The monitor thread writes MonitorState, which both handlers
 * read as copies, and the poller keeps the names of the flag files present in flagFiles_ for the
 * supervisor's next tick. The poller's hint also drives the automatic connect and disconnect
 * timers, while the report and central-database requests leave files for the exchange module.
 */
#include "xrinterface.h"

#include "Connection.h"
#include "ExchangeContract.h"
#include "Files.h"
#include "FormKit.h"
#include "Gvar.h"
#include "MainWindowRules.h"
#include "MonitorState.h"
#include "Paths.h"
#include "ShowMessage.h"
#include "Startup.h"
#include "StatusDelegate.h"
#include "Supervision.h"
#include "Tping.h"
#include "UiDump.h"
#include "Processes.h"
#include "ReportRequest.h"
#include "ShellFolders.h"

#include "Unit16.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "dialog1.h"
#include "dialog2.h"
#include "kass_book.h"
#include "mail.h"
#include "nomencl.h"
#include "passdial.h"
#include "prikazi.h"
#include "sendmail.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
const char *const kFontFamily = "MS Sans Serif";

// Colours the list's background (Base) and text (Text) through its palette and sets only the font
// family, so the point size stays the default; only lbLog passes its own text colour.
QListWidget *statusList(const char *name, const QString &title, const QColor &bg, const QColor &fg = Qt::black)
{
    QListWidget *l = xr::form::List(nullptr, name, title);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Base, bg);
    pal.setColor(QPalette::Text, fg);
    l->setPalette(pal);
    l->setFont(QFont(QString::fromLatin1(kFontFamily)));
    return l;
}
} // namespace

// Widgets and menu are built before the timers so that the connect calls below find BConnect,
// Button1 and the rest. FormCreate runs last, after every handler is wired, and may already
// request the end.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("XR Report Interface "));
    BuildWindow();
    BuildMenu();

    using xr::form::Timer;
    Timer1 = Timer(this, "Timer1", 1000, true, true);
    tmrtermtimer = Timer(this, "tmrtermtimer", 1000, true);
    // Timer3 and ptimer are first started by Timer1Timer, after the monitor thread exists, and
    // Timer4 only after a report request has been sent.
    Timer3 = Timer(this, "Timer3", 1000, false);
    ptimer = Timer(this, "ptimer", 1000, false);
    connecttimer = Timer(this, "connecttimer", xr::connection::ConnectDesignInterval, false);
    DisconnectT = Timer(this, "DisconnectT", xr::connection::DisconnectDesignInterval, false);
    // 300000 ms is five minutes, the wait that the sent notice announces.
    Timer4 = Timer(this, "Timer4", 300000, false);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(tmrtermtimer, &QTimer::timeout, this, &TForm1::tmrtermtimerTimer);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    connect(ptimer, &QTimer::timeout, this, &TForm1::ptimerTimer);
    connect(connecttimer, &QTimer::timeout, this, &TForm1::connecttimerTimer);
    connect(DisconnectT, &QTimer::timeout, this, &TForm1::DisconnectTTimer);
    connect(BConnect, &QPushButton::clicked, this, &TForm1::BConnectClick);
    connect(BDisconnect, &QPushButton::clicked, this, &TForm1::BDisconnectClick);
    connect(btn1, &QPushButton::clicked, this, &TForm1::btn1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);

    FormCreate();
}

// Stops the monitor thread before the window's members go away.
TForm1::~TForm1() { StopMonitor(); }

void TForm1::BuildWindow()
{
    namespace c = xr::colours;
    using xr::form::Titled;
    auto *central = new QWidget;
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);

    ListBox1 = statusList("ListBox1", QStringLiteral("Состояние касс:"), c::SkyBlue);
    QFont bold(QString::fromLatin1(kFontFamily));
    bold.setBold(true);
    // ListBox1's bold font replaces the plain one that statusList set.
    ListBox1->setFont(bold);
    ListBox1->setItemDelegate(new TStatusDelegate(&ListBox1Colour, true, 0, 13, ListBox1));
    ListBox3 = statusList("ListBox3", QStringLiteral("Состояние системы:"), c::SkyBlue);
    ListBox3->setItemDelegate(new TStatusDelegate(&ListBox3Colour, true, 12, 20, ListBox3));
    ListBox2 = statusList("ListBox2", QStringLiteral("Общий лог событий:"), c::SkyBlue);
    ListBox4 = statusList("ListBox4", QStringLiteral("Входящие поступления:"), c::SkyBlue);
    ListBox5 = statusList("ListBox5", QStringLiteral("Исходящие отчеты:"), c::SkyBlue);
    lbLog = statusList("lbLog", QStringLiteral("Авто-подключение к Интернету:"), c::MoneyGreen, c::Navy);

    BConnect = xr::form::Button(nullptr, "BConnect", QStringLiteral("Подключиться"));
    BConnect->setToolTip(QStringLiteral("Телефон(модем) должен быть подключен к компьютеру!"));
    BDisconnect = xr::form::Button(nullptr, "BDisconnect", QStringLiteral("Отключиться"));
    auto *connectRow = new QWidget;
    auto *cr = new QHBoxLayout(connectRow);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->addWidget(BConnect);
    cr->addWidget(BDisconnect);

    // This leaves room for the three lines SystemLines can give, at 22 pixels each, plus 6.
    ListBox3->setMinimumHeight(3 * 22 + 6);
    grid->addWidget(Titled(QStringLiteral("Состояние системы:"), ListBox3), 0, 0);
    // Column 0 holds system, registers and receipts in rows 0..2. lbLog with the connect buttons
    // spans rows 0 and 1 of column 1, and reports sit in row 2 of column 1. The event log, the
    // hint box and the button row span both columns in rows 3, 4 and 5.
    grid->addWidget(Titled(QStringLiteral("Авто-подключение к Интернету:"), lbLog, connectRow), 0, 1, 2, 1);
    grid->addWidget(Titled(QStringLiteral("Состояние касс:"), ListBox1), 1, 0);
    grid->addWidget(Titled(QStringLiteral("Входящие поступления:"), ListBox4), 2, 0);
    grid->addWidget(Titled(QStringLiteral("Исходящие отчеты:"), ListBox5), 2, 1);
    grid->addWidget(Titled(QStringLiteral("Общий лог событий:"), ListBox2), 3, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(2, 2);
    grid->setRowStretch(3, 2);

    GroupBox5 = new QGroupBox(QStringLiteral("Строка состояния. В этой строке отображаются подсказки."));
    xr::form::Name(GroupBox5, "GroupBox5", GroupBox5->title());
    GroupBox5->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(255,0,0); font-weight: bold; }"));
    auto *gb = new QVBoxLayout(GroupBox5);
    p1 = xr::form::LiveLabel(nullptr, "p1", xr::supervision::NoHints);
    QFont pf(QString::fromLatin1(kFontFamily));
    pf.setBold(true);
    p1->setFont(pf);
    p1->setMinimumHeight(19);
    QPalette pp = p1->palette();
    pp.setColor(QPalette::WindowText, c::Green);
    p1->setPalette(pp);
    // The window watches p1's mouse events so that a click on a mail hint can open the mailbox
    // (see eventFilter).
    p1->installEventFilter(this);
    gb->addWidget(p1);
    grid->addWidget(GroupBox5, 4, 0, 1, 2);

    Button1 = xr::form::Button(nullptr, "Button1", QStringLiteral("Получить Отчет с Касс"));
    Label5 = xr::form::LiveLabel(nullptr, "Label5", QStringLiteral("Ждите..."));
    QFont lf(QString::fromLatin1(kFontFamily));
    lf.setBold(true);
    Label5->setFont(lf);
    // Label5 stays hidden until a report request is sent.
    Label5->hide();
    btn1 = xr::form::Button(nullptr, "btn1", QStringLiteral("Выход"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addWidget(Label5);
    bottom->addStretch(1);
    bottom->addWidget(btn1);
    grid->addLayout(bottom, 5, 0, 1, 2);

    setCentralWidget(central);
    setMinimumSize(855, 623);
    resize(855, 623);
    // The size is set before centring, so the centre is computed for the 855 by 623 window.
    xr::form::CenterOnScreen(this);
}

void TForm1::BuildMenu()
{
    QMenuBar *bar = menuBar();
    // Each item gets its object name, an optional shortcut and a triggered connection to a
    // handler: a member function or, for N20, an empty lambda.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler,
                       const QKeySequence &key = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    N1 = item(file, "N1", QStringLiteral("Выход"), &TForm1::N1Click);
    QMenu *nomencl = bar->addMenu(QStringLiteral("Номенклатура"));
    N22 = item(nomencl, "N22", QStringLiteral("Просмотр"), &TForm1::N22Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    QMenu *receipts = bar->addMenu(QStringLiteral("Поступления"));
    N8 = item(receipts, "N8", QStringLiteral("Статистика"), &TForm1::N8Click, QKeySequence(Qt::CTRL | Qt::Key_P));
    N24 = item(receipts, "N24", QStringLiteral("Приказы"), &TForm1::N24Click);
    QMenu *reports = bar->addMenu(QStringLiteral("Отчеты"));
    N7 = item(reports, "N7", QStringLiteral("Статистика"), &TForm1::N7Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    QMenu *request = reports->addMenu(QStringLiteral("Отправить запрос"));
    N10 = item(request, "N10", QStringLiteral("Не выгруженные отчеты"), &TForm1::N10Click);
    N11 = item(request, "N11", QStringLiteral("За период"), &TForm1::N11Click);
    N12 = item(request, "N12", QStringLiteral("Полная выгрузка"), &TForm1::N12Click);
    QMenu *docs = bar->addMenu(QStringLiteral("Документы"));
    N29 = item(docs, "N29", QStringLiteral("Кассовая книга"), &TForm1::N29Click);
    N30 = item(docs, "N30", QStringLiteral("Запросить остатки из центральной БД"), &TForm1::N30Click);
    N31 = item(docs, "N31", QStringLiteral("Запросить документы из Центральной БД"), &TForm1::N31Click);
    N32 = item(docs, "N32", QStringLiteral("Запросить документы в развернутом виде"), &TForm1::N32Click);
    QMenu *inet = bar->addMenu(QStringLiteral("Интернет"));
    N15 = item(inet, "N15", QStringLiteral("Подключиться"), &TForm1::N15Click,
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    N16 = item(inet, "N16", QStringLiteral("Отключиться"), &TForm1::N16Click,
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    QMenu *mail = bar->addMenu(QStringLiteral("Почта"));
    N26 = item(mail, "N26", QStringLiteral("Посмотреть почту"), &TForm1::N26Click);
    N27 = item(mail, "N27", QStringLiteral("Создать сообщение"), &TForm1::N27Click);
    N17 = bar->addMenu(QStringLiteral("Сервис"));
    N17->setObjectName(QStringLiteral("N17"));
    // The Сервис items are set from AdminMode each time the menu is about to open, so a mode
    // change shows at the next opening.
    connect(N17, &QMenu::aboutToShow, this, &TForm1::N17Click);
    N20 = item(N17, "N20", QStringLiteral("Константы"), [] {});
    N23 = item(N17, "N23", QStringLiteral("Сформировать список товара"), &TForm1::N23Click);
    N19 = item(N17, "N19", QStringLiteral("Режим пользователя"), &TForm1::N19Click);
    N18 = item(N17, "N18", QStringLiteral("Режим Администратора"), &TForm1::N18Click);
    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    N13 = item(help, "N13", QStringLiteral("Помощь"), &TForm1::N13Click, QKeySequence(Qt::Key_F1));
    N6 = item(help, "N6", QStringLiteral("Версия сборки"), &TForm1::N6Click, QKeySequence(Qt::Key_F12));
    N5 = item(help, "N5", QStringLiteral("О программе"), &TForm1::N5Click);
    N17Click(); // initial states: those of user mode
}

void TForm1::RequestEnd()
{
    // This flag is what EndRequested reports, both to the report-request wait and to the program
    // entry.
    endRequested_ = true;
    // A message box that is showing runs an event loop of its own, which would swallow
    // the end: close it. Then end every event loop that runs now, the main one included;
    // before the main loop has started, the program entry sees EndRequested() and does
    // not start it. Every request takes effect, however many come.
    CloseMessageBoxes();
    QCoreApplication::exit(0);
}

void TForm1::FormCreate()
{
    namespace st = xr::startup;
    // 1. Single instance, by the exact executable name. A second console goes no
    // further: it neither touches the store nor shows a message before it ends.
    if (st::AnotherConsoleRuns(GetProcessList())) {
        RequestEnd();
        return;
    }

    // 2. Program folder.
    TSettings &settings = Settings();
    // Later steps join file names directly to this folder.
    settings.ProgramFolder = xr::platform::programFolder();

    // 3. Caption with the file version.
    setWindowTitle(QStringLiteral("XR Report Interface v.") + GetFileVersion(xr::platform::programPath()));

    // 4. Startup entry.
    st::InstallStartupEntry(settings.ProgramFolder);

    // 5. The spreadsheet viewer comes with the system's packages: nothing to install here.

    // 6. Settings.
    if (!st::ReadSettings(settings))
        ShowMessage(QStringLiteral("Не могу загрузить настройки из config.ini"), this);

    // 7. Internet state: not connected until the monitor's first check.
    MonitorState().SetInternetState(kInternetNotConnected);

    // 8. Cash book table.
    if (!st::EnsureCashBook(DBF2)) {
        // A cash book that cannot be created shows the message and then ends the program; this is
        // the last step, so nothing else follows.
        ShowMessage(QStringLiteral("Не могу создать файл ") + xr::exchange::CashBookTable + QStringLiteral("!!!"), this);
        RequestEnd();
    }
}

void TForm1::btn1Click()
{
    // The monitor is stopped here before the close, and closeEvent calls StopMonitor once more.
    StopMonitor();
    close();
}

void TForm1::N1Click() { close(); }

void TForm1::closeEvent(QCloseEvent *event)
{
    // The close is always accepted. RequestEnd then ends every running event loop, the main one
    // included, even while other windows stay open.
    event->accept();
    StopMonitor();
    RequestEnd();
}

void TForm1::N6Click() { ShowMessage(BuildVersionMessage(xr::exchange::VersionFile), this); }

void TForm1::N17Click()
{
    // Administrator mode enables the user-mode item and the list export, and user mode enables the
    // administrator item; Константы stays disabled in both.
    const bool admin = AdminMode();
    N18->setEnabled(!admin);
    N19->setEnabled(admin);
    N23->setEnabled(admin);
    N20->setEnabled(false);
}

// This only clears the mode; the menu items follow at the next opening of Сервис.
void TForm1::N19Click() { AdminMode() = false; }

// Windows the menu opens, each through the method it offers for that.
void TForm1::N5Click() { xr::form::ShowAndRaise(windows_.Form2); }
void TForm1::N13Click() { xr::form::ShowAndRaise(windows_.Form7); }
void TForm1::N18Click() { xr::form::ShowAndRaise(windows_.PasswordDlg); }
void TForm1::N23Click() { xr::form::ShowAndRaise(windows_.ExportDialog); }
void TForm1::N27Click() { xr::form::ShowAndRaise(windows_.Form14); }

void TForm1::N7Click()
{
    // Each menu window may be absent, and the item then does nothing.
    if (windows_.Form3)
        windows_.Form3->OpenFromMenu();
}

void TForm1::N8Click()
{
    if (windows_.Form4)
        windows_.Form4->OpenFromMenu();
}

void TForm1::N22Click()
{
    if (windows_.Form8)
        windows_.Form8->OpenFromMenu();
}

void TForm1::N24Click()
{
    if (windows_.Form10)
        windows_.Form10->OpenFromMenu();
}

void TForm1::N29Click()
{
    if (windows_.Form15)
        windows_.Form15->OpenFromMenu();
}

void TForm1::N26Click()
{
    if (windows_.Form12)
        windows_.Form12->OpenMailbox();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release counts as a click, and the event is passed on unchanged, so the label still
    // receives it.
    if (watched == p1 && event->type() == QEvent::MouseButtonRelease)
        p1Click();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::p1Click()
{
    // Only the two mail hints (rows 10 and 11) begin with the prefix, so only they open the
    // mailbox.
    if (p1->text().startsWith(xr::supervision::MailHintPrefix))
        N26Click();
}

void TForm1::tmrtermtimerTimer()
{
    // The terminate file is checked once per tick; its presence ends the program.
    if (xr::platform::fileExists(xr::exchange::TerminateFile)) {
        RequestEnd();
        close();
    }
}

void TForm1::Timer1Timer()
{
    // Runs once, since the timer stops itself. The monitor starts before the poller and the
    // supervisor, so their first ticks already have a thread writing the state.
    Timer1->stop();
    StartMonitor();
    ptimer->start();
    Timer3->start();
}

void TForm1::StartMonitor()
{
    try {
        ping_ = new Tping(this);
        // The thread runs at the lowest priority. If after start it is neither running nor
        // finished, the throw leads to the same message as an exception from new or start.
        ping_->start(QThread::LowestPriority);
        if (!ping_->isRunning() && !ping_->isFinished())
            throw std::runtime_error("thread not started");
    } catch (...) {
        // The thread object is removed and the pointer cleared, so StopMonitor does nothing later.
        delete ping_;
        ping_ = nullptr;
        ShowMessage(QStringLiteral("Не удалось запустить процесс опроса!"), this);
    }
}

void TForm1::StopMonitor()
{
    // With no monitor thread, for example after a failed start, there is nothing to stop.
    if (!ping_)
        return;
    try {
        // Errors while stopping are swallowed, so closing and destruction carry on.
        ping_->StopAndWait(2000);
    } catch (...) {
    }
}

void TForm1::AppendLog(const QStringList &lines)
{
    for (const QString &line : lines)
        lbLog->addItem(line);
    // The list scrolls only when something was added.
    if (!lines.isEmpty())
        lbLog->scrollToBottom();
}

void TForm1::ShowList(QListWidget *list, const QStringList &lines, bool scrollToEnd)
{
    // Lines that are already shown are left alone: no repaint, the selection stays.
    if (list->count() == lines.size()) {
        bool same = true;
        for (int i = 0; same && i < list->count(); ++i)
            same = list->item(i)->text() == lines.at(i);
        if (same)
            return;
    }
    // Any difference, in the count or in a single line, replaces the whole list.
    list->clear();
    list->addItems(lines);
    if (scrollToEnd)
        list->scrollToBottom();
}

namespace {
// These wrappers let the connection calls take a plain function; the flag chooses whether the
// started program's window is shown.
bool startHidden(const QString &program) { return xr::platform::startProgram(program, false); }
bool startShown(const QString &program) { return xr::platform::startProgram(program, true); }
} // namespace

void TForm1::Timer3Timer()
{
    // The timer is stopped while the handler works and started again at its end, so the next tick
    // comes a full second after this one finishes, however long the process list and table reads
    // take.
    Timer3->stop();
    const QStringList processes = GetProcessList();
    // One snapshot taken under the monitor's lock gives an Internet text, sweep flag and register
    // texts that belong together.
    const TMonitorSnapshot state = MonitorState().Snapshot();

    const auto system = xr::supervision::SystemLines(processes, state.InternetState);
    ShowList(ListBox3, system.lines, false);
    if (system.startExchange)
        startHidden(xr::exchange::ExchangeProgram);
    if (system.startUpdater)
        startHidden(xr::exchange::UpdaterProgram);
    QStringList registers;
    // Until a monitor pass has finished, ListBox1 keeps what it shows and the gatherer receives an
    // empty register list.
    if (state.SweepComplete) {
        registers = xr::supervision::RegisterLines(Settings(), state.PosStatus);
        ShowList(ListBox1, registers, false);
    }
    // flagFiles_ is the set the poller found on its last tick, and the event log is rewritten only
    // when the gatherer reports a change.
    if (gatherer_.Observe(processes, state, registers, flagFiles_))
        ShowList(ListBox2, gatherer_.Events(), true);
    // Receipts and reports are refreshed together, and only when the gatherer says the exchange
    // tables changed.
    if (gatherer_.RefreshExchangeLists(DBFlists_)) {
        ShowList(ListBox4, gatherer_.Receipts(), false);
        ShowList(ListBox5, gatherer_.Reports(), false);
    }
    // The window's state is dumped on every supervisor tick.
    xr::console::WriteUiDump(*this);
    Timer3->start();
}

void TForm1::ptimerTimer()
{
    // Uses the same stop-and-restart pattern as Timer3Timer.
    ptimer->stop();
    namespace sv = xr::supervision;
    const bool connected = sv::IsConnected(MonitorState().InternetState());
    const sv::FlagFiles flags = sv::ReadFlagFiles();
    // Kept for the supervisor's next tick.
    flagFiles_ = flags.Names();
    // The mail tables are counted again only when they changed (see StampedValue).
    const sv::Hint hint = sv::PollerHint(
        flags, connected,
        [this] { return unreadCount_.Get(xr::exchange::MailDownTable, [this] { return sv::CountUnread(DBF3); }); },
        [this] { return unsentCount_.Get(xr::exchange::MailUpTable, [this] { return sv::CountUnsent(DBF3); }); });
    p1->setText(hint.text);
    const QColor colour = QColor::fromRgb(sv::HintRgb(hint.colour));
    // The palette is replaced only when the colour changes, which spares a repaint on most ticks.
    if (p1->palette().color(QPalette::WindowText) != colour) {
        QPalette pal = p1->palette();
        pal.setColor(QPalette::WindowText, colour);
        p1->setPalette(pal);
    }
    p1->setCursor(hint.cursor == sv::HintCursor::Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // The connection timers are copied into a plain model, the hint's action and the connection
    // state decide their new state, and only then are the real timers updated from it.
    xr::connection::ConnectionTimers timers;
    timers.connecttimer = {connecttimer->isActive(), connecttimer->interval(), 0};
    timers.DisconnectT = {DisconnectT->isActive(), DisconnectT->interval(), 0};
    timers.Apply(hint.action, connected);
    timers.ApplyTo(*connecttimer, *DisconnectT);
    ptimer->start();
}

void TForm1::BConnectClick() { AppendLog(xr::connection::Connect(GetProcessList(), startShown)); }
void TForm1::BDisconnectClick() { AppendLog(xr::connection::Disconnect(GetProcessList(), startShown)); }
void TForm1::N15Click() { BConnectClick(); }
void TForm1::N16Click() { BDisconnectClick(); }

void TForm1::connecttimerTimer()
{
    connecttimer->stop();
    // After the first automatic connection, the timer's interval becomes ConnectHeld for any later
    // start.
    connecttimer->setInterval(xr::connection::ConnectHeld);
    AppendLog(xr::connection::AutoConnect(GetProcessList(), startShown));
    // The dialler gets a second before the window goes on (the window pauses meanwhile).
    QThread::msleep(1000);
}

void TForm1::DisconnectTTimer()
{
    // There is one attempt per firing, and the timer stays stopped until something starts it
    // again.
    DisconnectT->stop();
    AppendLog(xr::connection::AutoDisconnect(GetProcessList(), startShown));
}

// ---- Requests ----------------------------------------------------------------------

namespace {
void showNotice(TLiveLabel *label, const QString &text, int pointSize)
{
    // The point size is set on a copy of the label's font, so the family and boldness remain.
    QFont f = label->font();
    f.setPointSize(pointSize);
    label->setFont(f);
    label->setText(text);
    label->show();
}
} // namespace

void TForm1::Button1Click() { RequestReports(); }
void TForm1::N10Click() { RequestReports(); }

// The reports of all registers, at most once in 12 hours without asking.
void TForm1::RequestReports()
{
    namespace rq = xr::requests;
    using xr::platform::fileExists;
    using xr::platform::readFile;
    using xr::platform::writeFile;
    TOKBottomDlg *confirm = windows_.OKBottomDlg;
    if (confirm && confirm->Waiting()) { // a request waits for its answer already
        xr::form::ShowAndRaise(confirm);
        return;
    }
    TReportRequest &state = ReportRequest();

    // A missing stamp file is created with the current time. The first request therefore compares
    // now with now, 0 seconds, and asks for confirmation.
    if (!fileExists(xr::exchange::RequestDateFile))
        writeFile(xr::exchange::RequestDateFile, rq::StampFileContent(DateTimeStamp()));
    QByteArray stored;
    rq::RequestStep step = rq::RequestStep::Unreadable;
    // At most 4096 bytes are read, and a failed read leaves the step Unreadable.
    if (readFile(xr::exchange::RequestDateFile, stored, 4096))
        step = rq::TwelveHourRule(rq::FirstLine(stored), DateTimeStamp());
    if (step == rq::RequestStep::Unreadable)
        ShowMessage(rq::StampUnreadable, this); // then the user decides, as within 12 hours
    // Twelve hours or more are approved without the window. Otherwise the dialog decides, with
    // Button1 disabled during the wait so that it cannot start a second request.
    if (step == rq::RequestStep::Send) {
        state.approved = true;
    } else if (confirm) {
        Button1->setEnabled(false);
        confirm->ConfirmReportRequest([this] { return EndRequested(); });
        Button1->setEnabled(true);
    }
    // Nothing is written when the user declined, or when the program began to end during the wait.
    if (!state.approved || EndRequested())
        return;

    // The empty request file is what the exchange module takes up. The stamp is renewed only after
    // that file exists, so a failed write leaves the old time in force.
    if (!writeFile(xr::exchange::ReportsRequest, QByteArray())) {
        ShowMessage(rq::NoDiskAccess, this);
        return;
    }
    writeFile(xr::exchange::RequestDateFile, rq::StampFileContent(DateTimeStamp())); // a failure here changes nothing
    // Button1 stays disabled after a request. The notice tells the user to wait, and Timer4 later
    // replaces it with the restart notice.
    Button1->setEnabled(false);
    showNotice(Label5, rq::ReportRequestSent, rq::SentNoticePointSize);
    Timer4->start();
}

void TForm1::Timer4Timer()
{
    // Fires once: the timer stops itself and swaps the wait notice for the restart notice in the
    // smaller size.
    Timer4->stop();
    showNotice(Label5, xr::requests::RestartForNextRequest, xr::requests::RestartNoticePointSize);
}

void TForm1::N11Click()
{
    if (windows_.Form5)
        windows_.Form5->OpenFromMenu();
}

void TForm1::N12Click()
{
    if (windows_.Form6)
        windows_.Form6->OpenFromMenu();
}

void TForm1::N32Click()
{
    if (windows_.Form16)
        windows_.Form16->OpenFromMenu();
}

// N30 asks for stock balances and N31 for documents; each disables only its own item.
void TForm1::N30Click() { RequestFromCentral(N30, xr::requests::StockBalancesRequest()); }
void TForm1::N31Click() { RequestFromCentral(N31, xr::requests::DocumentsRequest()); }

// An empty request file for the exchange module; the item is disabled once it is written.
void TForm1::RequestFromCentral(QAction *item, const xr::requests::CentralRequest &request)
{
    // On failure the item is not disabled, so the request can be tried again. On success both
    // messages are shown in turn and then the item is disabled.
    if (!xr::platform::writeFile(request.file, QByteArray())) {
        ShowMessage(xr::requests::NoDiskAccess, this);
        return;
    }
    ShowMessage(request.sent, this);
    ShowMessage(request.whereTo, this);
    item->setEnabled(false);
}
