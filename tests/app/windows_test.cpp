// All nineteen windows as the program entry makes them, in a store folder of their own:
// what a screen reader and a keyboard user meet in each of them.
#include "ConsoleApp.h"
#include "ShowMessage.h"
#include "StoreFixture.h"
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
#include "mail2.h"
#include "nomencl.h"
#include "passdial.h"
#include "prikazi.h"
#include "prikazi2.h"
#include "sendmail.h"
#include "serch.h"
#include "xrinterface.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}

class AllWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        qputenv("XR_STARTUP_DIR", store_.startupDir().toLocal8Bit());
        for (const char *f : {"about.txt", "help.txt"})
            QFile::copy(QStringLiteral(XR_BIN_DIR "/") + QLatin1String(f), store_.path(QLatin1String(f)));
        SetShowMessageHook([this](const QString &m) { messages_ << m; });
        QApplication::setApplicationName(QStringLiteral("XR Report Interface")); // as the program entry
        form1_ = std::make_unique<TForm1>();
        // Only the windows: no start-up timers, no monitor.
        form1_->Timer1->stop();
        form1_->tmrtermtimer->stop();
        others_ = CreateWindows(w_);
        form1_->SetWindows(w_);
    }
    void TearDown() override
    {
        form1_.reset();
        others_.clear();
        SetShowMessageHook({});
        QDir::setCurrent(old_);
    }

    // Every window with the caption it has when it is first shown.
    struct Window {
        QWidget *widget;
        QString caption;
    };
    std::vector<Window> windows() const
    {
        const auto s = [](const char *t) { return QString::fromUtf8(t); };
        return {{form1_.get(), form1_->windowTitle()},
                {w_.Form2, s("О программе")},
                {w_.Form3, s("Статистика по Отчетам")},
                {w_.Form4, s("Статистика Поступлений")},
                {w_.Form5, s("Запросить отчет за период")},
                {w_.Form6, s("Запрос на полную выгрузку")},
                {w_.Form7, s("Помощь")},
                {w_.PasswordDlg, s("Пароль администратора")},
                {w_.Form8, s("XR Report Interface - Номенклатура")},
                {w_.Form9, s("Поиск по вхождению")},
                {w_.OKBottomDlg, s("Подтверждение отправки отчета...")},
                {w_.ExportDialog, s("Формирования справочника товаров")},
                {w_.Form10, s("Приказы...")},
                {w_.Form11, s("Приказ № ")},
                {w_.Form12, s("Почта")},
                {w_.Form13, s("Вложение")},
                {w_.Form14, s("Отправка сообщения")},
                {w_.Form15, s("Кассовая Книга")},
                {w_.Form16, s("Запрос полной версии документов")}};
    }

    StoreFolder store_{true, false};
    QString old_;
    QStringList messages_;
    std::unique_ptr<TForm1> form1_;
    TAppWindows w_;
    std::vector<std::unique_ptr<QWidget>> others_;
};

TEST_F(AllWindows, ScreenReadersReadEveryCaption)
{
    const auto all = windows();
    ASSERT_EQ(all.size(), 19u);
    for (const Window &w : all) {
        SCOPED_TRACE(w.widget->objectName().toStdString());
        EXPECT_EQ(w.widget->windowTitle(), w.caption);
        EXPECT_EQ(accessibleName(w.widget), w.caption);
    }
    EXPECT_TRUE(form1_->windowTitle().startsWith(QStringLiteral("XR Report Interface v.")));

    // A caption set at run time: the order text window names the order it shows.
    store_.write(QStringLiteral("t0000001.txt"), "\xcf\xf0\xe8\xea\xe0\xe7 \xb9 12");
    ASSERT_TRUE(w_.Form11->OpenOrder(store_.path(QStringLiteral("t0000001.txt")), QStringLiteral("12")));
    EXPECT_EQ(w_.Form11->windowTitle(), QStringLiteral("Приказ № 12"));
    EXPECT_EQ(accessibleName(w_.Form11), QStringLiteral("Приказ № 12"));
    w_.Form11->hide();
}

TEST_F(AllWindows, ScreenReadersReadTheMessageBoxTitle)
{
    SetMessageHook({}); // real boxes, answered by a timer
    struct Case {
        const char *what;
        std::function<void()> show;
    } cases[] = {{"message", [] { ShowMessage(QStringLiteral("Не верный пароль!")); }},
                 {"question", [] { AskYesNo(QStringLiteral("Отправить?")); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString title, name;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    title = box->windowTitle();
                    name = accessibleName(box);
                }
            CloseMessageBoxes();
        });
        c.show();
        EXPECT_EQ(title, QStringLiteral("XR Report Interface"));
        EXPECT_EQ(name, title);
    }
}

} // namespace
