// The whole console run in this process, in a store folder of its own, with real
// message boxes (no message log): whatever box is showing, a request to end ends the
// program. Boxes are answered, where the test says so, by a timer.
#include "ConsoleApp.h"
#include "DbfFixture.h"
#include "ShowMessage.h"
#include "StoreFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

QMessageBox *openBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

class ConsoleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store_.path()));
        qputenv("XR_STARTUP_DIR", startup_.path().toLocal8Bit());
        qunsetenv("XR_MESSAGE_LOG");
        SetMessageHook({}); // real boxes
    }
    void TearDown() override
    {
        for (auto &p : others_) {
            p->kill();
            p->waitForFinished(2000);
        }
        QDir::setCurrent(old_);
    }

    // Runs the console; every 50 ms `watch` sees the box that is showing (or null).
    // A watchdog ends a console that does not end by itself within `limitMs`.
    struct Run {
        int rc = -1;
        qint64 ms = 0;
        bool watchdog = false;
        QStringList boxes; // texts of the boxes seen, in order
    };
    Run run(const std::function<void(QMessageBox *, qint64 elapsed)> &watch, int limitMs = 8000)
    {
        Run r;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QMessageBox *box = openBox();
            if (box && (r.boxes.isEmpty() || r.boxes.last() != box->text()))
                r.boxes << box->text();
            if (clock.elapsed() > limitMs) {
                r.watchdog = true;
                CloseMessageBoxes();
                QCoreApplication::exit(99);
                return;
            }
            watch(box, clock.elapsed());
        });
        poll.start();
        r.rc = RunConsole(*qApp);
        r.ms = clock.elapsed();
        return r;
    }
    void delivered()
    {
        for (const char *f : {"about.txt", "help.txt"})
            QFile::copy(QStringLiteral(XR_BIN_DIR "/") + QLatin1String(f), store_.path(QLatin1String(f)));
    }
    void fakeConsole()
    {
        const QString script = store_.path(QStringLiteral("other/xr_interface.exe"));
        store_.write(QStringLiteral("other/xr_interface.exe"), "#!/bin/sh\nsleep 60\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto p = std::make_unique<QProcess>();
        p->start(script, {});
        ASSERT_TRUE(p->waitForStarted(5000));
        others_.push_back(std::move(p));
    }

    StoreFolder store_{true, false};
    QTemporaryDir startup_;
    QString old_;
    std::vector<std::unique_ptr<QProcess>> others_;
};

TEST_F(ConsoleRun, ASecondConsoleEndsAtOnceWithoutABoxOrATouchOfTheStore)
{
    // This test program and two more processes under the console's name.
    fakeConsole();
    fakeConsole();
    const Run r = run([](QMessageBox *, qint64) {});
    EXPECT_FALSE(r.watchdog) << "the second console kept running";
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(" | ").toStdString();
    EXPECT_FALSE(store_.exists(QStringLiteral("base/kassbook.dbf"))) << "a second console leaves the store alone";
    EXPECT_TRUE(QDir(startup_.path()).isEmpty());
}

TEST_F(ConsoleRun, MissingBaseFolderEndsOnceTheBoxIsAnswered)
{
    // No about.txt either: the end must not be lost in that window's box.
    QDir(store_.path()).rmdir(QStringLiteral("base"));
    const Run r = run([](QMessageBox *box, qint64) {
        if (box)
            box->button(QMessageBox::Ok)->click(); // the user presses OK
    });
    EXPECT_FALSE(r.watchdog) << "the console kept running after its cash book failed";
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("Не могу создать файл base\\kassbook.dbf!!!")});
}

TEST_F(ConsoleRun, TerminateFileClosesABoxShowingDuringStartUp)
{
    // No about.txt: its box shows while the windows are made; terminate.txt is there.
    store_.write(QStringLiteral("terminate.txt"));
    const Run r = run([](QMessageBox *, qint64) {}); // nobody presses OK
    EXPECT_FALSE(r.watchdog) << "the box held the end up";
    EXPECT_TRUE(r.boxes.contains(QStringLiteral("Не могу найти файл about.txt!")));
    EXPECT_LT(r.ms, 5000);
}

TEST_F(ConsoleRun, TerminateFileWhileABoxIsOpenEndsTheRunningConsole)
{
    delivered();
    bool asked = false, dropped = false;
    const Run r = run([&](QMessageBox *box, qint64 elapsed) {
        if (!asked && elapsed > 1500) {
            // The running console shows a box: the build version message (F12).
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *n6 = w->findChild<QAction *>(QStringLiteral("N6")); n6 && !asked) {
                    asked = true;
                    QTimer::singleShot(0, n6, &QAction::trigger);
                }
        }
        if (box && !dropped) {
            dropped = true;
            store_.write(QStringLiteral("terminate.txt"));
        }
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(r.watchdog) << "terminate.txt did not end the console while a box was open";
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("Версия сборки: Не установлена")});
}

} // namespace
