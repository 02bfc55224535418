// The register windows driven by element name: the period and full unload requests, the
// goods list export and the cash book, over a temporary store and drive c:\.
#include "CodePage.h"
#include "DbfFixture.h"
#include "DemoSprReader.h"
#include "ExchangeContract.h"
#include "Files.h"
#include "Gvar.h"
#include "ShowMessage.h"
#include "Unit5.h"
#include "Unit6.h"
#include "dialog2.h"
#include "kass_book.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Collects the item texts in list order, so whole lists can be compared at once.
QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
QStringList entries(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Finds the child by object name. A missing child is reported by name as a non-fatal failure, and
// nullptr is returned.
template <class T> T *element(QWidget *w, const char *name)
{
    T *e = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
}

// A store folder as the current folder, a program folder with config.ini, drive c:\ of
// its own, and every message recorded.
class RegisterWindows : public ::testing::Test {
protected:
    // The store serves as both current folder and program folder, so config.ini written by setNpos
    // is where the windows read it. Every message goes to messages_, and tests compare its exact
    // texts.
    void SetUp() override
    {
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        QDir().mkdir("base");
        // Settings() is shared by all tests, so its previous program folder is kept for TearDown.
        oldProgram_ = Settings().ProgramFolder;
        Settings().ProgramFolder = store_.path() + "/";
        SetShowMessageHook([this](const QString &m) { messages_ << m; });
    }
    void TearDown() override
    {
        // The hook captures this, so it is cleared before the fixture and messages_ go away.
        SetShowMessageHook({});
        Settings().ProgramFolder = oldProgram_;
        QDir::setCurrent(old_);
    }
    // Writes a [POS] section with NPOS and CRLF line ends into the current folder, which is also
    // the program folder.
    void setNpos(int n) { ASSERT_TRUE(dbftest::writeAll("config.ini", QString("[POS]\r\nNPOS=%1\r\n").arg(n).toLatin1())); }
    void mkdirC(const QString &p) { QDir(drive_.path()).mkpath(p); }
    QString onC(const QString &p) const { return drive_.filePath(p); }

    QTemporaryDir store_, drive_;
    // These guards fix drive c:\, the short date form and the decimal separator for every window
    // test.
    dbftest::EnvGuard driveC_{"XR_DRIVE_C", drive_.path().toStdString()};
    dbftest::EnvGuard date_{"XR_SHORT_DATE", "dd.MM.yyyy"};
    dbftest::EnvGuard separator_{"XR_DECIMAL_SEPARATOR", ","};
    QString old_, oldProgram_;
    QStringList messages_;
};

// ---- Period and full unload ----------------------------------------------------------

TEST_F(RegisterWindows, PeriodWindowElements)
{
    // The period window has a fixed size, a green instruction, a hidden red notice, dates from 1
    // Jan 2009 to today, and a 500 ms timer running from construction.
    TForm5 w;
    EXPECT_EQ(w.objectName(), "Form5");
    EXPECT_EQ(w.windowTitle(), "Запросить отчет за период");
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
    const struct {
        const char *name, *text;
    } labels[] = {{"Label1", "Впишите дату начала и конца периода, за который будет запрошен отчет."},
                  {"Label3", "Формат даты: ДД.ММ.ГГ"},
                  {"Label2", "Выгрузить с:"},
                  {"Label4", "по"},
                  {"Label5", "Запрос на кассы отправлен. Ждите поступления отчетов."}};
    for (const auto &l : labels)
        EXPECT_EQ(element<QLabel>(&w, l.name)->text(), l.text);
    EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(w.Label5->isHidden());
    EXPECT_EQ(w.Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(element<QDateEdit>(&w, "DTP1")->date(), QDate(2009, 1, 1));
    EXPECT_EQ(element<QDateEdit>(&w, "DTP2")->date(), QDate::currentDate());
    auto *timer = element<QTimer>(&w, "Timer1");
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(RegisterWindows, FullUnloadWindowElements)
{
    // The full-unload window can be resized, its notice starts hidden, and its timer runs at 100
    // ms.
    TForm6 w;
    EXPECT_EQ(w.objectName(), "Form6");
    EXPECT_EQ(w.windowTitle(), "Запрос на полную выгрузку");
    EXPECT_NE(w.minimumSize(), w.maximumSize()) << "resizable";
    EXPECT_EQ(element<QLabel>(&w, "StaticText1")->text(), "Выбирите кассы, на которые отправить запрос:");
    EXPECT_EQ(element<QLabel>(&w, "Label1")->text(), "Отправлен запрос на кассы. Ждите поступления отчетов.");
    EXPECT_TRUE(w.Label1->isHidden());
    auto *timer = element<QTimer>(&w, "Timer1");
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isActive());
}

// Both request windows share their controls; each case runs on each window.
struct UnloadWindowCase {
    const char *name;
    std::function<std::unique_ptr<TUnloadRequestForm>()> make;
    const char *notice;
    QByteArray content; // with the dates below for the period window
};

class UnloadWindows : public RegisterWindows, public ::testing::WithParamInterface<UnloadWindowCase> {
protected:
    // For the period window the dates are set to 1–31 March 2009, so its request content matches
    // the expected dates.
    std::unique_ptr<TUnloadRequestForm> open()
    {
        auto w = GetParam().make();
        if (auto *period = dynamic_cast<TForm5 *>(w.get())) {
            period->DTP1->setDate(QDate(2009, 3, 1));
            period->DTP2->setDate(QDate(2009, 3, 31));
        }
        return w;
    }
    QLabel *notice(TUnloadRequestForm &w) const { return element<QLabel>(&w, GetParam().notice); }
    // Requests go to T_pos/pos0N/unload.flr on drive c:\.
    QByteArray request(int n) const { return dbftest::readAll(onC(QString("T_pos/pos0%1/unload.flr").arg(n))); }
    bool hasRequest(int n) const { return QFile::exists(onC(QString("T_pos/pos0%1/unload.flr").arg(n))); }
};

// Registers 1–4 start unchecked and disabled while "На ВСЕ" is checked. Unchecking it enables
// them, and checking it again disables them while keeping their checked states.
TEST_P(UnloadWindows, CheckBoxesFollowAllRegisters)
{
    auto w = open();
    const char *boxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    for (int i = 0; i < 4; ++i) {
        auto *c = element<QCheckBox>(w.get(), boxes[i]);
        EXPECT_EQ(c->text(), QString("Касса №%1").arg(i + 1));
        EXPECT_FALSE(c->isChecked());
        EXPECT_FALSE(c->isEnabled());
    }
    auto *all = element<QCheckBox>(w.get(), "CheckBox5");
    EXPECT_EQ(all->text(), "На ВСЕ");
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(element<QPushButton>(w.get(), "Button1")->text(), "Выгрузить");
    EXPECT_EQ(element<QPushButton>(w.get(), "Button2")->text(), "Отмена");

    w->show();
    w->CheckBox3->setChecked(true);
    all->click();
    EXPECT_FALSE(all->isChecked());
    for (QCheckBox *c : {w->CheckBox1, w->CheckBox2, w->CheckBox3, w->CheckBox4})
        EXPECT_TRUE(c->isEnabled());
    all->click();
    for (QCheckBox *c : {w->CheckBox1, w->CheckBox2, w->CheckBox3, w->CheckBox4})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w->CheckBox3->isChecked()) << "checked states stay";
}

// The timer fires once after start and reads NPOS. With "На ВСЕ" checked, requests go to registers
// 1..NPOS regardless of the check boxes. An older request is overwritten, and success shows the
// notice and disables Button1.
TEST_P(UnloadWindows, AllRegistersOfNposReadOnceByTheTimer)
{
    setNpos(2);
    for (int n = 1; n <= 4; ++n)
        mkdirC(QString("T_pos/pos0%1").arg(n));
    ASSERT_TRUE(dbftest::writeAll(onC("T_pos/pos01/unload.flr"), "an older request that was not taken"));
    auto w = open();
    // Waits up to three seconds for the timer to stop on its own, which shows that it runs as a
    // single shot.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Timer1->isActive(); }, 3000)); // the one-shot tick after start
    EXPECT_EQ(w->Npos(), 2);
    setNpos(4); // read once: later changes of config.ini do not count
    w->CheckBox3->setChecked(true);
    w->OpenFromMenu();
    w->Button1->click();
    EXPECT_EQ(request(1), GetParam().content);
    EXPECT_EQ(request(2), GetParam().content);
    EXPECT_FALSE(hasRequest(3));
    EXPECT_FALSE(hasRequest(4));
    EXPECT_TRUE(notice(*w)->isVisible());
    EXPECT_FALSE(w->Button1->isEnabled());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();

    // Cancel hides the window and its notice but leaves Button1 disabled. Only OpenFromMenu
    // enables it again.
    w->Button2->click();
    EXPECT_FALSE(notice(*w)->isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Button1->isEnabled()) << "Отмена leaves the button as it is";
    w->OpenFromMenu();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Button1->isEnabled());
}

// With NPOS 3 and no pos01 folder, the first failure stops the whole send. Registers 2 and 3 get
// nothing even though their folders exist, and one message lists all three registers with the
// reason for the first. The notice stays hidden.
TEST_P(UnloadWindows, MissingFolderUnderAllRegistersStopsAndIsReported)
{
    setNpos(3);
    mkdirC("T_pos/pos02");
    mkdirC("T_pos/pos03");
    auto w = open();
    // The tick is called directly instead of waiting for the timer, so NPOS is read at once.
    w->Timer1Timer();
    w->show();
    w->Button1->click();
    EXPECT_FALSE(hasRequest(2));
    EXPECT_FALSE(hasRequest(3));
    EXPECT_FALSE(notice(*w)->isVisible());
    EXPECT_FALSE(w->Button1->isEnabled());
    EXPECT_EQ(messages_, QStringList{"Запрос не отправлен на кассы №1, №2, №3.\n"
                                     "Не могу записать файл c:\\T_pos\\pos01\\unload.flr: нет такой папки"});
}

// With "На ВСЕ" off, only checked registers count and each is tried on its own. A missing pos01
// fails only register 1, 2 and 3 still get requests, and the notice shows because some succeeded.
// With nothing checked, a click writes nothing and keeps Button1 enabled.
TEST_P(UnloadWindows, CheckedRegistersEachOnTheirOwn)
{
    setNpos(1);
    mkdirC("T_pos/pos02");
    mkdirC("T_pos/pos03");
    auto w = open();
    w->Timer1Timer();
    w->show();
    w->CheckBox5->click(); // "На ВСЕ" off: registers by their check boxes, NPOS does not count
    w->Button1->click();
    EXPECT_TRUE(w->Button1->isEnabled()) << "nothing checked, nothing written";
    EXPECT_TRUE(messages_.isEmpty());

    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(true);
    w->CheckBox3->setChecked(true);
    w->Button1->click();
    EXPECT_EQ(request(2), GetParam().content);
    EXPECT_EQ(request(3), GetParam().content);
    EXPECT_TRUE(notice(*w)->isVisible());
    EXPECT_FALSE(w->Button1->isEnabled());
    EXPECT_EQ(messages_, QStringList{"Запрос не отправлен на кассы №1.\n"
                                     "Не могу записать файл c:\\T_pos\\pos01\\unload.flr: нет такой папки"});
}

// NPOS values from 10 to INT_MAX clamp to nine registers. pos10 exists but never gets a request.
TEST_P(UnloadWindows, NposAboveNineReachesRegistersOneToNine)
{
    for (int n = 1; n <= 10; ++n)
        mkdirC(QString("T_pos/pos0%1").arg(n));
    for (const int npos : {10, 1000000000, 2147483647}) {
        SCOPED_TRACE(npos);
        // Earlier requests are removed first, so each round only sees what it wrote itself.
        for (int n = 1; n <= 10; ++n)
            QFile::remove(onC(QString("T_pos/pos0%1/unload.flr").arg(n)));
        setNpos(npos);
        auto w = open();
        w->Timer1Timer();
        EXPECT_EQ(w->Npos(), 9);
        w->show();
        w->Button1->click();
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(request(n), GetParam().content) << n;
        EXPECT_FALSE(hasRequest(10));
        EXPECT_TRUE(notice(*w)->isVisible());
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    }
}

// Runs every UnloadWindows test on both windows. The period request holds a "<d>" line and the two
// dates, the full request holds "<all>". The case name becomes the test suffix.
INSTANTIATE_TEST_SUITE_P(
    PeriodAndFullUnload, UnloadWindows,
    ::testing::Values(UnloadWindowCase{"Period", [] { return std::make_unique<TForm5>(); }, "Label5",
                                       "<d>\r\n01.03.2009;31.03.2009\r\n"},
                      UnloadWindowCase{"FullUnload", [] { return std::make_unique<TForm6>(); }, "Label1", "<all>\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Goods list export ------------------------------------------------------------------

class ExportWindow : public RegisterWindows {
protected:
    // Adds four register folders and a one-record catalogue of eleven text fields, with barcodes
    // in fields 6 and 8 and TOPOS "1".
    void SetUp() override
    {
        RegisterWindows::SetUp();
        for (int n = 1; n <= 4; ++n)
            mkdirC(QString("pos/pos0%1").arg(n));
        std::vector<dbftest::FieldDef> fields;
        for (const char *name : {"KOD", "NAME", "PRICE", "DATEIN", "UNIT", "B1", "B2", "B3", "B4", "B5", "TOPOS"})
            fields.push_back({name, fkCharacter, 20});
        dbftest::WriteTable("base/database.dbf", fields,
                            {{"123", "Шапка", "150,00", "", "шт", "777", "", "888", "", "", "1"}});
    }
    QByteArray demo(int n) const { return dbftest::readAll(onC(QString("pos/pos0%1/demo.spr").arg(n))); }
    // A register counts as exported only when both its list and its flag exist.
    bool exported(int n) const
    {
        return QFile::exists(onC(QString("pos/pos0%1/demo.spr").arg(n))) &&
               QFile::exists(onC(QString("pos/pos0%1/load.flz").arg(n)));
    }
    TExportDialog w;
};

// Registers 1–4 start checked and disabled. The memo's text breaks into the five lines shown, and
// the window has a fixed size.
TEST_F(ExportWindow, Elements)
{
    EXPECT_EQ(w.objectName(), "ExportDialog");
    EXPECT_EQ(w.windowTitle(), "Формирования справочника товаров");
    EXPECT_EQ(element<QGroupBox>(&w, "GroupBox1")->title(), "Выберите кассы:");
    const char *boxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    for (int i = 0; i < 4; ++i) {
        auto *c = element<QCheckBox>(&w, boxes[i]);
        EXPECT_EQ(c->text(), QString("Касса №%1").arg(i + 1));
        EXPECT_TRUE(c->isChecked());
        EXPECT_FALSE(c->isEnabled());
    }
    EXPECT_EQ(element<QCheckBox>(&w, "CheckBox5")->text(), "На все кассы");
    auto *memo = element<QPlainTextEdit>(&w, "Memo1");
    EXPECT_EQ(memo->toPlainText().split('\n'),
              (QStringList{"Для того, чтобы сформировать файл ", "выгрузки demo.spr, выберите на ",
                           "какие кассы должна быть сформирована", "выгрузка, и нажмите кнопку ", "\"Выгрузить\"."}));
    EXPECT_TRUE(memo->font().bold());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    auto *ok = element<QPushButton>(&w, "OKBtn");
    EXPECT_EQ(ok->text(), "Выгрузить");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(element<QPushButton>(&w, "CancelBtn")->text(), "Отмена");
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
}

// With the default choice, OK exports to all four registers and hides the window. demo.spr holds
// the header, the main line and the line of the field-8 barcode in code page 1251.
TEST_F(ExportWindow, ExportsToAllRegistersAndHides)
{
    w.show();
    w.OKBtn->click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    EXPECT_FALSE(w.isVisible());
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(exported(n)) << n;
    const QByteArray expected = xr::platform::encode(QString("##@@&&\r\n#\r\n"
                                                             "123;777;Шапка;Шапка;150,00;0;0;1;0;0;0;0;0;0;0;0;1;\r\n"
                                                             "#123;888;Шапка;Шапка;150,00;0;0;0;0;1;\r\n"),
                                                     xr::platform::CodePage::Win1251)
                                    .value();
    EXPECT_EQ(demo(1), expected);
    EXPECT_EQ(demospr::Read(demo(4)).error, "");
}

TEST_F(ExportWindow, OnlyTheCheckedRegisterWhenNotAll)
{
    w.show();
    // Turning "На все кассы" off enables the register boxes. Unchecking 1, 2 and 4 leaves register
    // 3 as the only target.
    w.CheckBox5->click();
    EXPECT_TRUE(w.CheckBox1->isEnabled());
    for (QCheckBox *c : {w.CheckBox1, w.CheckBox2, w.CheckBox4})
        c->setChecked(false);
    w.OKBtn->click();
    EXPECT_FALSE(exported(1));
    EXPECT_FALSE(exported(2));
    EXPECT_TRUE(exported(3));
    EXPECT_FALSE(exported(4));
}

// A missing pos02 stops the export after register 1, shows the exporter's error, and keeps the
// window open. Once the folder exists, a second OK completes all four registers and hides the
// window.
TEST_F(ExportWindow, FailureIsShownAndTheWindowStaysForAnotherTry)
{
    QDir(onC("pos/pos02")).removeRecursively();
    w.show();
    w.OKBtn->click();
    EXPECT_EQ(messages_, QStringList{"Не могу записать файл c:\\pos\\pos02\\demo.spr: нет такой папки"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(exported(1));
    EXPECT_FALSE(exported(3));
    mkdirC("pos/pos02");
    messages_.clear();
    w.OKBtn->click();
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_TRUE(exported(4));
    EXPECT_FALSE(w.isVisible());

    w.show();
    // Escape closes the dialog like Cancel.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// ---- Cash book ----------------------------------------------------------------------------

class CashBookWindow : public RegisterWindows {
protected:
    // NPOS is 3 and the cash book holds one record each for registers 1 and 2. The window is
    // opened and its tick run directly, which loads the list, and the load must raise no message.
    void SetUp() override
    {
        RegisterWindows::SetUp();
        setNpos(3);
        std::vector<dbftest::FieldDef> fields;
        for (const char *name : xr::exchange::kassbook::FieldNames)
            fields.push_back({name, fkCharacter, 100});
        dbftest::WriteTable("base/kassbook.dbf", fields,
                            {{"ККМ 1", "04.12.2006", "20:00:00", "11", "1000", "0", "0", "1000", "0"},
                             {"ККМ 2", "04.12.2006", "20:30:00", "40", "500,5", "0", "0", "500,5", "0"}});
        w = std::make_unique<TForm15>();
        w->OpenFromMenu();
        w->Timer1Timer();
        ASSERT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    }
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand to run the
    // window's lookup as a user's choice would.
    void choose(int index)
    {
        w->ComboBox1->setCurrentIndex(index);
        emit w->ComboBox1->activated(index);
    }
    void type(const QString &revenue, const QString &returns = "0", const QString &collected = "0")
    {
        w->LabeledEdit2->setText(revenue);
        w->LabeledEdit4->setText(returns);
        w->LabeledEdit5->setText(collected);
    }
    std::unique_ptr<TForm15> w;
};

// The edits carry their titles as accessible names, and the start amount is read-only. After a
// load the combo offers NPOS registers with none chosen, the list shows the records oldest first,
// the report number is "1" and the amounts are "0".
TEST_F(CashBookWindow, ElementsAndTheLoadedWindow)
{
    EXPECT_EQ(w->windowTitle(), "Кассовая Книга");
    const struct {
        const char *name, *title;
    } edits[] = {{"Edit1", "№ Отчета:"},
                 {"LabeledEdit1", "Необнал. сумма на нач. смены"},
                 {"LabeledEdit4", "Сумма возвратов:"},
                 {"LabeledEdit5", "Инкассация:"},
                 {"LabeledEdit2", "Выручка"}};
    for (const auto &e : edits)
        EXPECT_EQ(element<QLineEdit>(w.get(), e.name)->accessibleName(), e.title);
    EXPECT_TRUE(w->LabeledEdit1->isReadOnly());
    EXPECT_EQ(element<QPushButton>(w.get(), "Button2")->text(), "Записать");
    EXPECT_EQ(element<QPushButton>(w.get(), "Button1")->text(), "Выход");
    EXPECT_EQ(element<QPushButton>(w.get(), "Button3")->text(), "Сброс");
    EXPECT_EQ(element<QTimer>(w.get(), "Timer1")->interval(), 50);
    EXPECT_EQ(element<QComboBox>(w.get(), "ComboBox1")->accessibleName(), "ККМ");
    EXPECT_EQ(element<QDateEdit>(w.get(), "DateTimePicker1")->date(), QDate::currentDate());
    // The time must be within two seconds of now, allowing for the time the test takes.
    EXPECT_LE(qAbs(element<QTimeEdit>(w.get(), "DateTimePicker2")->time().secsTo(QTime::currentTime())), 2);

    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(entries(w->ComboBox1), (QStringList{"ККМ 1", "ККМ 2", "ККМ 3"}));
    EXPECT_EQ(w->ComboBox1->currentIndex(), -1) << "no entry chosen after a load";
    EXPECT_EQ(items(w->ListBox1), (QStringList{"ККМ 1    04.12.2006 20:00:00    смена 11    Выручка - 1000",
                                              "ККМ 2    04.12.2006 20:30:00    смена 40    Выручка - 500,5"}));
    EXPECT_EQ(w->Edit1->text(), "1");
    for (QLineEdit *e : {w->LabeledEdit1, w->LabeledEdit2, w->LabeledEdit4, w->LabeledEdit5})
        EXPECT_EQ(e->text(), "0");
}

// Choosing ККМ 2 looks up its newest record: number 40 + 1 = 41, start "500,5". The new start is
// 500,5 + 1234,50 + 10,5 = 1745,5, with the 1000 collected not counted. Typed points are stored as
// commas.
TEST_F(CashBookWindow, RecordsAnEntryWithTheRunningAmountAndReloads)
{
    choose(1); // ККМ 2
    EXPECT_EQ(w->Edit1->text(), "41");
    EXPECT_EQ(w->LabeledEdit1->text(), "500,5");
    w->DateTimePicker1->setDate(QDate(2006, 12, 5));
    w->DateTimePicker2->setTime(QTime(21, 15, 0));
    type("1234.50", "10.5", "1000");
    w->Button2->click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    const auto rows = dbftest::ReadTable("base/kassbook.dbf");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2], (QStringList{"ККМ 2", "05.12.2006", "21:15:00", "41", "1745,5", "10,5", "1000", "1234,50", "0"}));
    // Reloaded: defaults again and the new line at the end.
    EXPECT_EQ(items(w->ListBox1).last(), "ККМ 2    05.12.2006 21:15:00    смена 41    Выручка - 1234,50");
    EXPECT_EQ(w->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(w->ComboBox1->count(), 3);
    EXPECT_EQ(w->LabeledEdit2->text(), "0");
    EXPECT_EQ(w->Edit1->text(), "1");
    // The next lookup carries on from the new entry.
    choose(1);
    EXPECT_EQ(w->Edit1->text(), "42");
    EXPECT_EQ(w->LabeledEdit1->text(), "1745,5");
    // ККМ 3 has no records, so the lookup falls back to "1" and "0".
    choose(2); // a register without entries
    EXPECT_EQ(w->Edit1->text(), "1");
    EXPECT_EQ(w->LabeledEdit1->text(), "0");
}

// Each refused entry shows exactly one message and leaves the table's bytes unchanged.
TEST_F(CashBookWindow, RefusedEntriesWriteNothing)
{
    const QByteArray before = dbftest::readAll("base/kassbook.dbf");
    const struct {
        const char *name;
        int registerIndex;
        QString revenue, returns, collected;
        QString message;
    } cases[] = {
        {"no register chosen", -1, "100", "0", "0", "ККМ не выбрана!"},
        {"no revenue", 0, "", "0", "0", "Выручка не введена!"},
        {"revenue 12a", 0, "12a", "0", "0", "Выручка введена НЕ ВЕРНО!"},
        {"revenue with two commas", 0, "1,,2", "0", "0", "Выручка введена НЕ ВЕРНО!"},
        {"returns -5", 0, "100", "-5", "0", "Сумма возврата введена НЕ ВЕРНО!"},
        {"collected with two points", 0, "100", "0", "1..5", "Сумма инкассации введена НЕ ВЕРНО!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        if (c.registerIndex >= 0)
            choose(c.registerIndex);
        else
            w->ComboBox1->setCurrentIndex(-1);
        type(c.revenue, c.returns, c.collected);
        w->Button2->click();
        EXPECT_EQ(messages_, QStringList{c.message});
        EXPECT_EQ(dbftest::readAll("base/kassbook.dbf"), before);
    }
    // The last row typed "1..5". Its points were turned into commas in the edit, even though the
    // entry was refused.
    EXPECT_EQ(w->LabeledEdit5->text(), "1,,5") << "points are shown as commas from then on";

    messages_.clear();
    choose(0);
    // 101 characters is one past the field's 100-character limit.
    w->Edit1->setText(QString(101, QChar(u'9')));
    type("100");
    w->Button2->click();
    EXPECT_EQ(messages_, QStringList{"Слишком длинное значение в поле \"№ Отчета:\": не более 100 символов!"});
    EXPECT_EQ(dbftest::readAll("base/kassbook.dbf"), before);
}

// While another program holds the table, recording, choosing a register and the reload tick each
// report that the table cannot be opened. The choice's message is prefixed "ComboSelect^ ". Typed
// values and the start amount stay, and once the file is released, recording works again.
TEST_F(CashBookWindow, CashBookHeldByAnotherProgram)
{
    const QByteArray before = dbftest::readAll("base/kassbook.dbf");
    choose(0);
    type("100");
    {
        xr::platform::SharedFile other;
        ASSERT_TRUE(other.open(QDir::current().filePath("base/kassbook.dbf"), true));
        w->Button2->click();
        EXPECT_EQ(messages_, QStringList{"Не могу открыть БД base\\kassbook.dbf"});
        EXPECT_EQ(w->LabeledEdit2->text(), "100") << "what was typed stays for another try";
        EXPECT_EQ(w->LabeledEdit1->text(), "1000");
        choose(1);
        // The tick reloads the book, which is why a third open error follows.
        w->Timer1Timer();
        EXPECT_EQ(messages_, (QStringList{"Не могу открыть БД base\\kassbook.dbf",
                                          "ComboSelect^ Не могу открыть БД base\\kassbook.dbf",
                                          "Не могу открыть БД base\\kassbook.dbf"}));
    }
    EXPECT_EQ(dbftest::readAll("base/kassbook.dbf"), before);
    messages_.clear();
    choose(0);
    type("100");
    w->Button2->click(); // released: works again
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    EXPECT_EQ(dbftest::ReadTable("base/kassbook.dbf").size(), 3);
}

TEST_F(CashBookWindow, AValueTheTablesCodePageCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    QByteArray dos = dbftest::readAll("base/kassbook.dbf");
    // Byte 29 of the header is the language byte. Setting it there makes the table code page 866,
    // in which € does not exist.
    dos[29] = char(0x26); // kept in code page 866
    ASSERT_TRUE(dbftest::writeAll("base/kassbook.dbf", dos));
    choose(0);
    w->Edit1->setText("12 €");
    type("100");
    w->Button2->click();
    // The error names the field, the refused character, the table's code page and its path. The
    // file and the typed values stay as they were.
    EXPECT_EQ(messages_, QStringList{"Недопустимые символы в поле \"№ Отчета:\": € - их нет в кодировке DOS-866 "
                                     "таблицы base\\kassbook.dbf!"});
    EXPECT_EQ(dbftest::readAll("base/kassbook.dbf"), dos);
    EXPECT_EQ(w->Edit1->text(), "12 €") << "what was typed stays";
    EXPECT_EQ(w->LabeledEdit2->text(), "100");
}

TEST_F(CashBookWindow, NposAboveNineOffersNineRegisters)
{
    for (const int npos : {10, 1000000000, 2147483647}) {
        SCOPED_TRACE(npos);
        setNpos(npos);
        // A fresh window per value reads config.ini at its own tick, so each NPOS gets its own
        // combo list.
        TForm15 book;
        book.OpenFromMenu();
        book.Timer1Timer();
        EXPECT_EQ(entries(book.ComboBox1),
                  (QStringList{"ККМ 1", "ККМ 2", "ККМ 3", "ККМ 4", "ККМ 5", "ККМ 6", "ККМ 7", "ККМ 8", "ККМ 9"}));
        book.hide();
    }
}

TEST_F(CashBookWindow, ExitEmptiesAndHides)
{
    choose(0);
    w->LabeledEdit2->setText("5");
    w->Button3->click(); // "Сброс" does nothing
    EXPECT_EQ(w->LabeledEdit2->text(), "5");
    // Выход hides the window, empties the list, keeps the register entries with none chosen, and
    // resets the number and amounts to their defaults.
    w->Button1->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->ListBox1->count(), 0);
    EXPECT_EQ(entries(w->ComboBox1), (QStringList{"ККМ 1", "ККМ 2", "ККМ 3"}));
    EXPECT_EQ(w->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(w->Edit1->text(), "1");
    EXPECT_EQ(w->LabeledEdit1->text(), "0");
    EXPECT_EQ(w->LabeledEdit2->text(), "0");
}

} // namespace
