#include "xrinterface.h"

#include "CodePage.h"
#include "Files.h"
#include "Connection.h"
#include "ExchangeContract.h"
#include "Gvar.h"
#include "MonitorState.h"
#include "Paths.h"
#include "Processes.h"
#include "Supervision.h"
#include "Tping.h"
#include "Settings.h"
#include "ShowMessage.h"
#include "ShellFolders.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kMoneyGreen(192, 220, 192);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const char *const kFontFamily = "MS Sans Serif";

QColor colourOf(StatusColour c, const QColor &normal)
{
    switch (c) {
    case StatusColour::Green: return kGreen;
    case StatusColour::Red: return kRed;
    default: return normal;
    }
}

// Owner-drawn status list: background filled, text 2 pixels from the left edge,
// at the top of the item, coloured by the list's rule.
class StatusDelegate : public QStyledItemDelegate {
public:
    StatusDelegate(StatusColour (*rule)(const QString &), bool alwaysBold, int pointSize, int itemHeight,
                   QObject *parent)
        : QStyledItemDelegate(parent), rule_(rule), alwaysBold_(alwaysBold), pointSize_(pointSize),
          itemHeight_(itemHeight)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const StatusColour c = rule_(text);
        QFont f = option.font;
        if (pointSize_ > 0)
            f.setPointSize(pointSize_);
        if (alwaysBold_ || c != StatusColour::Normal)
            f.setBold(true);
        const bool selected = option.state & QStyle::State_Selected;
        QColor bg = kSkyBlue, fg = colourOf(c, option.palette.color(QPalette::Text));
        if (selected && c == StatusColour::Normal) {
            bg = option.palette.color(QPalette::Highlight);
            fg = option.palette.color(QPalette::HighlightedText);
        }
        painter->save();
        painter->fillRect(option.rect, bg);
        painter->setFont(f);
        painter->setPen(fg);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QFont f = option.font;
        if (pointSize_ > 0)
            f.setPointSize(pointSize_);
        f.setBold(true);
        const int h = std::max(itemHeight_, QFontMetrics(f).height());
        return QSize(QFontMetrics(f).horizontalAdvance(index.data().toString()) + 4, h);
    }

private:
    StatusColour (*rule_)(const QString &);
    bool alwaysBold_;
    int pointSize_;
    int itemHeight_;
};

QListWidget *makeList(const char *name, const QString &title, const QColor &bg, const QColor &fg = Qt::black)
{
    auto *l = new QListWidget;
    l->setObjectName(QString::fromLatin1(name));
    l->setAccessibleName(title);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Base, bg);
    pal.setColor(QPalette::Text, fg);
    l->setPalette(pal);
    l->setFont(QFont(QString::fromLatin1(kFontFamily)));
    return l;
}

QWidget *titled(const QString &title, QWidget *content, QWidget *extra = nullptr)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto *label = new QLabel(title);
    label->setBuddy(content);
    v->addWidget(label);
    v->addWidget(content, 1);
    if (extra)
        v->addWidget(extra);
    return box;
}

QPushButton *makeButton(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    return b;
}

QTimer *makeTimer(QObject *owner, const char *name, int interval, bool running)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    if (running)
        t->start();
    return t;
}

} // namespace

StatusColour ListBox1Colour(const QString &text)
{
    StatusColour c = StatusColour::Normal;
    if (text.contains(QStringLiteral("включена")))
        c = StatusColour::Green;
    if (text.contains(QStringLiteral("НЕ ДОСТУПНА")))
        c = StatusColour::Red;
    return c;
}

StatusColour ListBox3Colour(const QString &text)
{
    if (text.contains(QStringLiteral("НЕ ПОДКЛЮЧЕН")) || text.contains(QStringLiteral("ВЫКЛЮЧЕН")))
        return StatusColour::Red;
    return StatusColour::Green;
}

QString BuildVersionMessage(const QString &versionTxtWinPath)
{
    QByteArray raw;
    QString line = QStringLiteral("Не установлена");
    if (xr::platform::readFile(versionTxtWinPath, raw, 1 << 20)) {
        const qsizetype nl = raw.indexOf('\n');
        QByteArray first = nl < 0 ? raw : raw.left(nl);
        if (first.endsWith('\r'))
            first.chop(1);
        line = xr::platform::decode(first, xr::platform::CodePage::Win1251);
    }
    return QStringLiteral("Версия сборки: ") + line;
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("XR Report Interface "));
    BuildWindow();
    BuildMenu();

    Timer1 = makeTimer(this, "Timer1", 1000, true);
    tmrtermtimer = makeTimer(this, "tmrtermtimer", 1000, true);
    Timer3 = makeTimer(this, "Timer3", 1000, false);
    ptimer = makeTimer(this, "ptimer", 1000, false);
    connecttimer = makeTimer(this, "connecttimer", 30000, false);
    DisconnectT = makeTimer(this, "DisconnectT", 300000, false);
    Timer4 = makeTimer(this, "Timer4", 300000, false);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(tmrtermtimer, &QTimer::timeout, this, &TForm1::tmrtermtimerTimer);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    connect(ptimer, &QTimer::timeout, this, &TForm1::ptimerTimer);
    connect(connecttimer, &QTimer::timeout, this, &TForm1::connecttimerTimer);
    connect(DisconnectT, &QTimer::timeout, this, &TForm1::DisconnectTTimer);
    connect(BConnect, &QPushButton::clicked, this, &TForm1::BConnectClick);
    connect(BDisconnect, &QPushButton::clicked, this, &TForm1::BDisconnectClick);

    FormCreate();
}

TForm1::~TForm1() { StopMonitor(); }

void TForm1::BuildWindow()
{
    auto *central = new QWidget;
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);

    ListBox1 = makeList("ListBox1", QStringLiteral("Состояние касс:"), kSkyBlue);
    QFont bold(QString::fromLatin1(kFontFamily));
    bold.setBold(true);
    ListBox1->setFont(bold);
    ListBox1->setItemDelegate(new StatusDelegate(&ListBox1Colour, true, 0, 13, ListBox1));
    ListBox3 = makeList("ListBox3", QStringLiteral("Состояние системы:"), kSkyBlue);
    ListBox3->setItemDelegate(new StatusDelegate(&ListBox3Colour, true, 12, 20, ListBox3));
    ListBox2 = makeList("ListBox2", QStringLiteral("Общий лог событий:"), kSkyBlue);
    ListBox4 = makeList("ListBox4", QStringLiteral("Входящие поступления:"), kSkyBlue);
    ListBox5 = makeList("ListBox5", QStringLiteral("Исходящие отчеты:"), kSkyBlue);
    lbLog = makeList("lbLog", QStringLiteral("Авто-подключение к Интернету:"), kMoneyGreen, kNavy);

    BConnect = makeButton("BConnect", QStringLiteral("Подключиться"));
    BConnect->setToolTip(QStringLiteral("Телефон(модем) должен быть подключен к компьютеру!"));
    BDisconnect = makeButton("BDisconnect", QStringLiteral("Отключиться"));
    auto *connectRow = new QWidget;
    auto *cr = new QHBoxLayout(connectRow);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->addWidget(BConnect);
    cr->addWidget(BDisconnect);

    ListBox3->setMinimumHeight(3 * 22 + 6);
    grid->addWidget(titled(QStringLiteral("Состояние системы:"), ListBox3), 0, 0);
    grid->addWidget(titled(QStringLiteral("Авто-подключение к Интернету:"), lbLog, connectRow), 0, 1, 2, 1);
    grid->addWidget(titled(QStringLiteral("Состояние касс:"), ListBox1), 1, 0);
    grid->addWidget(titled(QStringLiteral("Входящие поступления:"), ListBox4), 2, 0);
    grid->addWidget(titled(QStringLiteral("Исходящие отчеты:"), ListBox5), 2, 1);
    grid->addWidget(titled(QStringLiteral("Общий лог событий:"), ListBox2), 3, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(2, 2);
    grid->setRowStretch(3, 2);

    GroupBox5 = new QGroupBox(QStringLiteral("Строка состояния. В этой строке отображаются подсказки."));
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(255,0,0); font-weight: bold; }"));
    auto *gb = new QVBoxLayout(GroupBox5);
    p1 = new QLabel(QStringLiteral("В данный момент подсказок нет."));
    p1->setObjectName(QStringLiteral("p1"));
    p1->setAccessibleName(QStringLiteral("Строка состояния"));
    QFont pf(QString::fromLatin1(kFontFamily));
    pf.setBold(true);
    p1->setFont(pf);
    p1->setMinimumHeight(19);
    QPalette pp = p1->palette();
    pp.setColor(QPalette::WindowText, kGreen);
    p1->setPalette(pp);
    p1->installEventFilter(this);
    gb->addWidget(p1);
    grid->addWidget(GroupBox5, 4, 0, 1, 2);

    Button1 = makeButton("Button1", QStringLiteral("Получить Отчет с Касс"));
    Label5 = new QLabel(QStringLiteral("Ждите..."));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->hide();
    btn1 = makeButton("btn1", QStringLiteral("Выход"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addWidget(Label5);
    bottom->addStretch(1);
    bottom->addWidget(btn1);
    grid->addLayout(bottom, 5, 0, 1, 2);

    setCentralWidget(central);
    connect(btn1, &QPushButton::clicked, this, &TForm1::btn1Click);

    setMinimumSize(855, 623);
    resize(855, 623);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(855 / 2, 623 / 2));
    }
}

void TForm1::BuildMenu()
{
    QMenuBar *bar = menuBar();
    auto item = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    N1 = item(file, "N1", QStringLiteral("Выход"));
    QMenu *nomencl = bar->addMenu(QStringLiteral("Номенклатура"));
    N22 = item(nomencl, "N22", QStringLiteral("Просмотр"), QKeySequence(Qt::CTRL | Qt::Key_N));
    QMenu *receipts = bar->addMenu(QStringLiteral("Поступления"));
    N8 = item(receipts, "N8", QStringLiteral("Статистика"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N24 = item(receipts, "N24", QStringLiteral("Приказы"));
    QMenu *reports = bar->addMenu(QStringLiteral("Отчеты"));
    N7 = item(reports, "N7", QStringLiteral("Статистика"), QKeySequence(Qt::CTRL | Qt::Key_O));
    QMenu *request = reports->addMenu(QStringLiteral("Отправить запрос"));
    N10 = item(request, "N10", QStringLiteral("Не выгруженные отчеты"));
    N11 = item(request, "N11", QStringLiteral("За период"));
    N12 = item(request, "N12", QStringLiteral("Полная выгрузка"));
    QMenu *docs = bar->addMenu(QStringLiteral("Документы"));
    N29 = item(docs, "N29", QStringLiteral("Кассовая книга"));
    N30 = item(docs, "N30", QStringLiteral("Запросить остатки из центральной БД"));
    N31 = item(docs, "N31", QStringLiteral("Запросить документы из Центральной БД"));
    N32 = item(docs, "N32", QStringLiteral("Запросить документы в развернутом виде"));
    QMenu *inet = bar->addMenu(QStringLiteral("Интернет"));
    N15 = item(inet, "N15", QStringLiteral("Подключиться"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    N16 = item(inet, "N16", QStringLiteral("Отключиться"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    QMenu *mail = bar->addMenu(QStringLiteral("Почта"));
    N26 = item(mail, "N26", QStringLiteral("Посмотреть почту"));
    N27 = item(mail, "N27", QStringLiteral("Создать сообщение"));
    N17 = bar->addMenu(QStringLiteral("Сервис"));
    N17->setObjectName(QStringLiteral("N17"));
    N20 = item(N17, "N20", QStringLiteral("Константы"));
    N23 = item(N17, "N23", QStringLiteral("Сформировать список товара"));
    N19 = item(N17, "N19", QStringLiteral("Режим пользователя"));
    N18 = item(N17, "N18", QStringLiteral("Режим Администратора"));
    QMenu *help = bar->addMenu(QStringLiteral("Справка"));
    N13 = item(help, "N13", QStringLiteral("Помощь"), QKeySequence(Qt::Key_F1));
    N6 = item(help, "N6", QStringLiteral("Версия сборки"), QKeySequence(Qt::Key_F12));
    N5 = item(help, "N5", QStringLiteral("О программе"));

    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);
    connect(N17, &QMenu::aboutToShow, this, &TForm1::N17Click);
    connect(N19, &QAction::triggered, this, &TForm1::N19Click);
    connect(N15, &QAction::triggered, this, &TForm1::N15Click);
    connect(N16, &QAction::triggered, this, &TForm1::N16Click);
    connect(N26, &QAction::triggered, this, &TForm1::N26Click);
    // Windows that the menu shows; their own contents come with each window.
    connect(N22, &QAction::triggered, this, [this] {
        ShowForm("Form8");
        StartFormTimer("Form8", "Timer1");
        if (QWidget *w = Form("Form8")) {
            if (auto *edit = w->findChild<QLineEdit *>(QStringLiteral("Edit1")))
                edit->setFocus();
            if (auto *b = w->findChild<QPushButton *>(QStringLiteral("Button3")))
                b->setDefault(true);
            if (auto *b = w->findChild<QPushButton *>(QStringLiteral("Button4")))
                b->setDefault(false);
        }
    });
    connect(N8, &QAction::triggered, this, [this] {
        StartFormTimer("Form4", "Timer1");
        ShowForm("Form4");
    });
    connect(N24, &QAction::triggered, this, [this] {
        StartFormTimer("Form10", "Timer1");
        ShowForm("Form10");
    });
    connect(N7, &QAction::triggered, this, [this] {
        StartFormTimer("Form3", "Timer2");
        ShowForm("Form3");
    });
    connect(N29, &QAction::triggered, this, [this] {
        if (QWidget *w = Form("Form15")) {
            if (auto *date = w->findChild<QDateTimeEdit *>(QStringLiteral("DateTimePicker1")))
                date->setDate(QDate::currentDate());
            if (auto *time = w->findChild<QDateTimeEdit *>(QStringLiteral("DateTimePicker2")))
                time->setTime(QTime::currentTime());
        }
        ShowForm("Form15");
        StartFormTimer("Form15", "Timer1");
    });
    connect(N27, &QAction::triggered, this, [this] { ShowForm("Form14"); });
    connect(N23, &QAction::triggered, this, [this] { ShowForm("ExportDialog"); });
    connect(N18, &QAction::triggered, this, [this] { ShowForm("PasswordDlg"); });
    connect(N13, &QAction::triggered, this, [this] { ShowForm("Form7"); });
    connect(N5, &QAction::triggered, this, [this] { ShowForm("Form2"); });
    N17Click(); // initial states: those of user mode
}

QWidget *TForm1::Form(const char *objectName) const
{
    const QString name = QString::fromLatin1(objectName);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void TForm1::RequestEnd()
{
    if (endRequested_)
        return;
    endRequested_ = true;
    // Takes effect when the event loop starts (or at once if it runs already).
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TForm1::FormCreate()
{
    // 1. Single instance, by the exact executable name.
    const QStringList processes = GetProcessList();
    if (processes.count(QStringLiteral("xr_interface.exe")) > 1)
        RequestEnd();

    // 2. Program folder.
    TSettings &settings = Settings();
    settings.ProgramFolder = xr::platform::programFolder();

    // 3. Caption with the file version.
    setWindowTitle(QStringLiteral("XR Report Interface v.") + GetFileVersion(xr::platform::programPath()));

    // 4. Startup entry, copied only when missing there; a failed copy is ignored.
    const QString startup = xr::platform::commonStartupFolder() + QStringLiteral("/xr_interface.desktop");
    if (!QFileInfo::exists(startup))
        xr::platform::copyFile(settings.ProgramFolder + QStringLiteral("xr_interface.desktop"), startup);

    // 5. The spreadsheet viewer comes with the system's packages: nothing to install here.

    // 6. Settings.
    try {
        LoadSettings(settings.ProgramFolder + QStringLiteral("config.ini"), settings);
    } catch (...) {
        ShowMessage(QStringLiteral("Не могу загрузить настройки из config.ini"), this);
    }

    // 7. Internet state: not connected until the monitor's first check.
    InitialInternetState();

    // 8. Cash book table.
    if (!xr::platform::fileExists(QStringLiteral("base\\kassbook.dbf"))) {
        try {
            DBF2.SetTableName(QStringLiteral("base\\kassbook.dbf"));
            DBF2.SetExclusive(false);
            for (const char *name : {"kkm", "date", "time", "NO", "neobn", "vozvrat", "inkass", "viruchka", "tobase"})
                DBF2.AddFieldDefs(QString::fromLatin1(name), fkCharacter, 100, 0);
            DBF2.CreateTable();
            DBF2.Close();
        } catch (...) {
            ShowMessage(QStringLiteral("Не могу создать файл base\\kassbook.dbf!!!"), this);
            RequestEnd();
        }
    }
}

void TForm1::btn1Click()
{
    StopMonitor();
    close();
}

void TForm1::N1Click() { close(); }

void TForm1::closeEvent(QCloseEvent *event)
{
    event->accept();
    StopMonitor();
    RequestEnd();
}

void TForm1::N6Click() { ShowMessage(BuildVersionMessage(QStringLiteral("version.txt")), this); }

void TForm1::N17Click()
{
    const bool admin = AdminMode();
    N18->setEnabled(!admin);
    N19->setEnabled(admin);
    N23->setEnabled(admin);
    N20->setEnabled(false);
}

void TForm1::N19Click() { AdminMode() = false; }

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == p1 && event->type() == QEvent::MouseButtonRelease)
        p1Click();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::p1Click()
{
    if (p1->text().startsWith(xr::supervision::MailHintPrefix))
        N26Click();
}

void TForm1::tmrtermtimerTimer()
{
    if (xr::platform::fileExists(QStringLiteral("terminate.txt"))) {
        RequestEnd();
        close();
    }
}

void TForm1::Timer1Timer()
{
    Timer1->stop();
    StartMonitor();
    ptimer->start();
    Timer3->start();
}

void TForm1::StartMonitor()
{
    try {
        ping_ = new Tping(this);
        ping_->start(QThread::LowestPriority);
        if (!ping_->isRunning() && !ping_->isFinished())
            throw std::runtime_error("thread not started");
    } catch (...) {
        delete ping_;
        ping_ = nullptr;
        ShowMessage(QStringLiteral("Не удалось запустить процесс опроса!"), this);
    }
}

void TForm1::StopMonitor()
{
    if (!ping_)
        return;
    try {
        ping_->StopAndWait(2000);
    } catch (...) {
    }
}

void TForm1::InitialInternetState() { MonitorState().SetInternetState(kInternetNotConnected); }


void TForm1::ShowForm(const char *objectName)
{
    if (QWidget *w = Form(objectName)) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void TForm1::StartFormTimer(const char *objectName, const char *timerName)
{
    if (QWidget *w = Form(objectName))
        if (auto *t = w->findChild<QTimer *>(QString::fromLatin1(timerName)))
            t->start();
}

void TForm1::N26Click()
{
    // The mailbox's current row and its grid belong to the mailbox window.
    if (QWidget *w = Form("Form12"))
        w->setProperty("CurrentRow", 1);
    ShowForm("Form12");
    StartFormTimer("Form12", "Timer1");
}

void TForm1::AppendLog(const QStringList &lines)
{
    for (const QString &line : lines)
        lbLog->addItem(line);
    if (!lines.isEmpty())
        lbLog->scrollToBottom();
}

namespace {
bool startHidden(const QString &program) { return xr::platform::startProgram(program, false); }
bool startShown(const QString &program) { return xr::platform::startProgram(program, true); }
} // namespace

void TForm1::Timer3Timer()
{
    Timer3->stop();
    const QStringList processes = GetProcessList();
    const TMonitorSnapshot state = MonitorState().Snapshot();
    const bool sweep = state.SweepComplete;

    const auto system = xr::supervision::SystemLines(processes, state.InternetState);
    ListBox3->clear();
    ListBox3->addItems(system.lines);
    if (system.startExchange)
        startHidden(xr::exchange::ExchangeProgram);
    if (system.startUpdater)
        startHidden(xr::exchange::UpdaterProgram);
    QStringList registers;
    if (sweep) {
        registers = xr::supervision::RegisterLines(Settings(),
                                                   [&state](int n, int i) { return state.PosStatus[n][i]; });
        ListBox1->clear();
        ListBox1->addItems(registers);
    }
    ObserveForEventLog(processes, state, registers);
    RefreshExchangeLists();
    DumpUi();
    Timer3->start();
}

void TForm1::ptimerTimer()
{
    ptimer->stop();
    namespace sv = xr::supervision;
    const bool connected = sv::IsConnected(MonitorState().InternetState());
    const sv::Hint hint = sv::PollerHint(
        sv::ReadFlagFiles(), connected, [this] { return sv::CountUnread(DBF3); },
        [this] { return sv::CountUnsent(DBF3); });
    p1->setText(hint.text);
    QPalette pal = p1->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(sv::HintRgb(hint.colour)));
    p1->setPalette(pal);
    p1->setCursor(hint.cursor == sv::HintCursor::Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);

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
    connecttimer->setInterval(xr::connection::ConnectHeld);
    AppendLog(xr::connection::AutoConnect(GetProcessList(), startShown));
    // The dialler gets a second before the window goes on (the window pauses meanwhile).
    QThread::msleep(1000);
}

void TForm1::DisconnectTTimer()
{
    DisconnectT->stop();
    AppendLog(xr::connection::AutoDisconnect(GetProcessList(), startShown));
}

void TForm1::ObserveForEventLog(const QStringList &processes, const TMonitorSnapshot &state,
                                const QStringList &registerLines)
{
    namespace ex = xr::exchange;
    xr::activity::Observation now;
    now.internetState = state.InternetState;
    now.sweepComplete = state.SweepComplete;
    now.registerLines = now.sweepComplete ? registerLines : lastObservation_.registerLines;
    for (const QString &f : {ex::UpdateFlag, ex::ReceiptsFlag, ex::StockFlag, ex::DocumentsFlag, ex::MailFlag,
                             ex::ReportsRequest, ex::StockRequest, ex::DocumentsRequest})
        if (xr::platform::fileExists(f))
            now.flagFiles.append(f);
    now.exchangeRunning = processes.contains(ex::ExchangeProgram);
    now.updaterRunning = processes.contains(ex::UpdaterProgram);
    now.dialing = processes.contains(ex::DialProgram);
    now.hangingUp = processes.contains(ex::HangUpProgram);
    const QStringList changes = xr::activity::Changes(lastObservation_, now, firstObservation_);
    firstObservation_ = false;
    lastObservation_ = now;
    if (changes.isEmpty())
        return;
    for (const QString &c : changes)
        events_.Add(c);
    ListBox2->clear();
    ListBox2->addItems(events_.Lines());
    ListBox2->scrollToBottom();
}

namespace {
// Size and modification time: the lists are re-read only when a table changed.
QString stampOf(const QString &winPath)
{
    const QFileInfo fi(xr::platform::hostPath(winPath));
    if (!fi.exists())
        return QString();
    return QString::number(fi.size()) + QLatin1Char('/') +
           QString::number(fi.lastModified().toMSecsSinceEpoch());
}
} // namespace

void TForm1::RefreshExchangeLists()
{
    const QString down = stampOf(xr::exchange::DownloadTable);
    if (down != downloadStamp_) {
        downloadStamp_ = down;
        ListBox4->clear();
        ListBox4->addItems(xr::activity::ReceiptLines(DBFlists_, xr::exchange::DownloadTable));
    }
    const QString up = stampOf(xr::exchange::UploadTable);
    if (up != uploadStamp_) {
        uploadStamp_ = up;
        ListBox5->clear();
        ListBox5->addItems(xr::activity::UnsentReportLines(DBFlists_, xr::exchange::UploadTable));
    }
}

// With XR_UI_DUMP set, the main window writes what it shows into that file once a
// second (UTF-8, "element=value" lines), so the running console can be watched by
// scripts and end-to-end tests without a screen.
void TForm1::DumpUi() const
{
    static const QString target = qEnvironmentVariable("XR_UI_DUMP");
    if (target.isEmpty())
        return;
    QString out;
    out += QStringLiteral("Caption=") + windowTitle() + QLatin1Char('\n');
    out += QStringLiteral("p1=") + p1->text() + QLatin1Char('|') +
           p1->palette().color(QPalette::WindowText).name() + QLatin1Char('|') +
           (p1->cursor().shape() == Qt::PointingHandCursor ? QStringLiteral("hand") : QStringLiteral("arrow")) +
           QLatin1Char('\n');
    for (const QListWidget *list : {ListBox3, ListBox1, lbLog, ListBox2, ListBox4, ListBox5})
        for (int i = 0; i < list->count(); ++i)
            out += list->objectName() + QLatin1Char('=') + list->item(i)->text() + QLatin1Char('\n');
    out += QStringLiteral("connecttimer=") + QString::number(connecttimer->interval()) +
           (connecttimer->isActive() ? QStringLiteral(" running") : QStringLiteral(" stopped")) + QLatin1Char('\n');
    out += QStringLiteral("DisconnectT=") + QString::number(DisconnectT->interval()) +
           (DisconnectT->isActive() ? QStringLiteral(" running") : QStringLiteral(" stopped")) + QLatin1Char('\n');
    QSaveFile f(target);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(out.toUtf8());
        f.commit();
    }
}
