// The console's main window against the real stand-ins in a demo store built by
// tools/make_demo_store.sh, with fast intervals: going online after "Подключиться",
// mail arriving and read in the mailbox, a message written in the composer being sent.
#include "CashBookEntries.h"
#include "DBF.h"
#include "Money.h"
#include "Gvar.h"
#include "MonitorState.h"
#include "ShowMessage.h"
#include "StoreFixture.h"
#include "TZipArchiver.h"
#include "FormKit.h"
#include "TSheetView.h"
#include "TStringGrid.h"
#include "mail.h"
#include "mail2.h"
#include "sendmail.h"
#include "xrinterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Keeps the event loop running (timers, the monitor) while waiting.
bool waitUi(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

int ftpPortOf(const QString &configIni)
{
    QFile f(configIni);
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Port="))
            return line.mid(5).trimmed().toInt();
    return 0;
}

class DemoStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GetProcessListHasNo(QStringLiteral("roraveza.exe")));
        store_ = dir_.filePath(QStringLiteral("store"));
        QProcess make;
        make.start(QStringLiteral(XR_SOURCE_DIR "/tools/make_demo_store.sh"), {store_, QStringLiteral(XR_BIN_DIR)});
        ASSERT_TRUE(make.waitForFinished(30000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        cwd_ = QDir::currentPath();
        QDir::setCurrent(store_);
        const QByteArray drive = make.readAllStandardOutput().trimmed();
        qputenv("XR_DRIVE_C", drive.mid(drive.indexOf('=') + 1));
        qputenv("XR_STARTUP_DIR", dir_.filePath(QStringLiteral("autostart")).toLocal8Bit());
        for (const auto &[k, v] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"XR_SIM_DIAL_MS", "300"},     {"XR_SIM_MAIL_MS", "1000"},  {"XR_SIM_TRANSFER_MS", "500"},
                 {"XR_SIM_SEND_MS", "1000"},    {"XR_SIM_TICK_MS", "100"},   {"XR_SIM_RECEIPT_MS", "0"},
                 {"XR_SIM_UPDATE_MS", "0"},     {"XR_SIM_XLS_PERCENT", "100"}})
            qputenv(k, v);
        SetShowMessageHook([this](const QString &m) { messages_ << m; });
        MonitorState().SetSweepComplete(false);
        form_ = std::make_unique<TForm1>();
        mailbox_.SetAttachmentViewer(&viewer_);
        form_->SetWindows(TAppWindows{.Form12 = &mailbox_, .Form13 = &viewer_, .Form14 = &composer_});
        // The console reads config.ini beside its executable; here that is the test's
        // folder, so take the store's settings over by hand before the monitor starts.
        Settings().FtpHost = QStringLiteral("127.0.0.1");
        Settings().FtpPort = ftpPortOf(QStringLiteral("config.ini"));
    }
    void TearDown() override
    {
        if (form_) { // set up in full
            form_->btn1Click();
            form_.reset();
            QFile(QStringLiteral("terminate.txt")).open(QIODevice::WriteOnly);
            QTest::qWait(1500); // the stand-ins end on terminate.txt
        }
        SetShowMessageHook({});
        Settings() = TSettings{};
        MonitorState().SetInternetState(kInternetNotConnected);
        if (!cwd_.isEmpty())
            QDir::setCurrent(cwd_);
    }
    static bool GetProcessListHasNo(const QString &name) { return !::GetProcessList().contains(name); }
    QString status(int row) const
    {
        return row < form_->ListBox3->count() ? form_->ListBox3->item(row)->text() : QString();
    }

    QTemporaryDir dir_;
    QString store_, cwd_;
    QStringList messages_;
    TForm12 mailbox_;
    TForm13 viewer_;
    TForm14 composer_;
    std::unique_ptr<TForm1> form_;
};

QString field(const QString &table, int record, int field)
{
    TDBF t;
    t.SetTableName(table);
    t.Open();
    QString v;
    if (record <= t.RecordCount()) {
        t.GoToRecord(record);
        v = t.GetFieldData(field);
    }
    t.Close();
    return v;
}

} // namespace

TEST_F(DemoStore, CashBookHoldsFourWeeksOfTheFourRegisters)
{
    TDBF dbf;
    const xr::services::CashBookRead read = xr::services::ReadCashBook(dbf);
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.entries.size(), 4u * 28);
    const QDate today = QDate::currentDate();
    QMap<QString, int> perRegister;
    for (const auto &e : read.entries) {
        ++perRegister[e.field(1)];
        ASSERT_TRUE(e.date.has_value()) << e.field(2).toStdString();
        EXPECT_TRUE(*e.date >= today.addDays(-28) && *e.date < today) << e.field(2).toStdString();
        EXPECT_TRUE(xr::services::ParseKopecks(e.field(8)).has_value()) << e.field(8).toStdString();
    }
    EXPECT_EQ(perRegister, (QMap<QString, int>{{"ККМ 1", 28}, {"ККМ 2", 28}, {"ККМ 3", 28}, {"ККМ 4", 28}}));
    EXPECT_EQ(*read.entries.back().date, today.addDays(-1));
}

TEST_F(DemoStore, GoesOnlineReceivesMailAndSendsQueuedPackage)
{
    ASSERT_TRUE(waitUi([&] { return status(0) == QStringLiteral("Модуль обмена ВКЛЮЧЕН"); }, 10000))
        << status(0).toStdString();
    EXPECT_EQ(status(2), QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН"));

    form_->BConnect->click();
    EXPECT_EQ(form_->lbLog->item(0)->text(), QStringLiteral("Пробую подключиться..."));
    // The next Internet check of the monitor (every sixth pass) sees the login accepted.
    ASSERT_TRUE(waitUi([&] { return status(2) == QStringLiteral("Интернет ПОДКЛЮЧЕН"); }, 40000));

    // Online, the exchange module delivers mail: the unread hint invites a click.
    ASSERT_TRUE(waitUi([&] { return form_->p1->text().startsWith(QStringLiteral("У Вас имеется")); }, 20000))
        << form_->p1->text().toStdString();
    EXPECT_TRUE(form_->p1->text().endsWith(QStringLiteral("непрочитанное сообщениe.")) ||
                form_->p1->text().contains(QStringLiteral("непрочитанных")))
        << form_->p1->text().toStdString();
    EXPECT_EQ(form_->p1->cursor().shape(), Qt::PointingHandCursor);

    // A click on the hint opens the mailbox: the delivered message with its text; it has an
    // attachment, so it is read once the attachment has been viewed.
    QTest::mouseClick(form_->p1, Qt::LeftButton);
    ASSERT_TRUE(mailbox_.isVisible());
    ASSERT_TRUE(waitUi([&] { return !mailbox_.Timer1->isActive(); }, 5000));
    EXPECT_FALSE(mailbox_.sg1->Cells(1, 1).isEmpty());
    EXPECT_EQ(mailbox_.sg1->Cells(5, 1), QStringLiteral("Есть"));
    EXPECT_TRUE(mailbox_.RichEdit1->toPlainText().contains(QStringLiteral("Центральный офис")))
        << mailbox_.RichEdit1->toPlainText().toStdString();
    EXPECT_EQ(field(QStringLiteral("base\\mail_down.dbf"), 1, 4), QStringLiteral("0"));
    mailbox_.Button3->click();
    ASSERT_TRUE(waitUi([&] { return viewer_.isVisible() && !viewer_.Timer1->isActive(); }, 5000));
    ASSERT_TRUE(waitUi([&] { return !viewer_.Sheet1->IsReading(); }, 15000)); // the sheet loads meanwhile
    EXPECT_FALSE(viewer_.Sheet1->Text(1, 1).isEmpty()) << "the spreadsheet attachment is shown";
    EXPECT_EQ(field(QStringLiteral("base\\mail_down.dbf"), 1, 4), QStringLiteral("1"));

    // A message written in the composer is queued and the exchange module sends it.
    form_->N27->trigger();
    ASSERT_TRUE(composer_.isVisible());
    composer_.Edit1->setText(QStringLiteral("Заявка на товар"));
    composer_.RichEdit1->setPlainText(QStringLiteral("Прошу прислать 10 коробок."));
    composer_.Button4->click();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Сообщение отправлено!")});
    messages_.clear();
    EXPECT_EQ(field(QStringLiteral("base\\mail_up.dbf"), 1, 1), QStringLiteral("messg00001.zip"));
    ASSERT_TRUE(waitUi([&] { return field(QStringLiteral("base\\mail_up.dbf"), 1, 3) == QStringLiteral("1"); }, 15000));
    EXPECT_FALSE(QFile::exists(QStringLiteral("mail/upload/messg00001.zip")));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('|')).toStdString();
}

