// The journal: one UTF-8 line per event in journal/YYYY-MM-DD.log, old days removed,
// today's tail read back after a restart, a failing write told once.
#include "Journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using xr::services::TJournal;

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
const QDateTime kMorning(QDate(2026, 12, 13), QTime(9, 5, 7));
} // namespace

TEST(Journal, AppendsOneLinePerEventInTheDaysFile)
{
    QTemporaryDir dir;
    TJournal j(dir.filePath(QStringLiteral("journal")));
    EXPECT_TRUE(j.Append(QStringLiteral("Модуль обмена работает"), kMorning).isEmpty());
    EXPECT_TRUE(j.Append(QStringLiteral("Появился файл a\nb\x1b"), kMorning.addSecs(1)).isEmpty());
    EXPECT_TRUE(j.Append(QStringLiteral("после полуночи"), QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1))).isEmpty());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("journal/2026-12-13.log"))),
              QStringLiteral("2026-12-13 09:05:07 Модуль обмена работает\n"
                             "2026-12-13 09:05:08 Появился файл a b \n")
                  .toUtf8());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("journal/2026-12-14.log"))),
              QByteArray("2026-12-14 00:00:01 ") + QStringLiteral("после полуночи\n").toUtf8());
    EXPECT_EQ(TJournal::WindowsName(QDate(2026, 12, 13)), QStringLiteral("journal\\2026-12-13.log"));
}

// A restart shows the last lines of today as the event log shows them; a line that
// someone broke or wrote with raw bytes comes back as one clean line.
TEST(Journal, TailOfTodayAfterARestart)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    {
        TJournal j(folder);
        for (int k = 0; k < 60; ++k)
            j.Append(QStringLiteral("событие %1").arg(k), kMorning.addSecs(k));
    }
    TJournal again(folder);
    const QStringList tail = again.Tail(kMorning.date());
    ASSERT_EQ(tail.size(), 50);
    EXPECT_EQ(tail.first(), QStringLiteral("09:05:17 событие 10"));
    EXPECT_EQ(tail.last(), QStringLiteral("09:06:06 событие 59"));
    EXPECT_TRUE(again.Tail(kMorning.date().addDays(-1)).isEmpty()) << "no file of that day";

    QFile f(folder + QStringLiteral("/2026-12-13.log"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n\n2026-12-13 10:00:00 bad \x07\xff bytes\r\n");
    f.close();
    const QStringList more = again.Tail(kMorning.date(), 2);
    EXPECT_EQ(more, (QStringList{QStringLiteral("09:06:06 событие 59"),
                                 QString::fromUtf16(u"10:00:00 bad  \uFFFD bytes ")}));
}

TEST(Journal, RemovesOnlyDayFilesOlderThanNinetyDays)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    QDir().mkpath(folder);
    const QDate today(2026, 12, 13);
    const struct {
        QString name;
        bool kept;
    } files[] = {
        {TJournal::FileName(today), true},
        {TJournal::FileName(today.addDays(-90)), true},  // exactly 90 days: kept
        {TJournal::FileName(today.addDays(-91)), false},
        {TJournal::FileName(today.addDays(-400)), false},
        {QStringLiteral("2020-02-30.log"), true},        // not a date
        {QStringLiteral("notes.txt"), true},
        {QStringLiteral("2020-01-01.log.bak"), true},
    };
    for (const auto &f : files) {
        QFile file(folder + QLatin1Char('/') + f.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(TJournal(folder).RemoveOld(today), 2);
    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(folder + QLatin1Char('/') + f.name), f.kept) << f.name.toStdString();
    EXPECT_EQ(TJournal(dir.filePath(QStringLiteral("missing"))).RemoveOld(today), 0);
}

// A journal that cannot be written (the disk is full: the day's file is /dev/full)
// says so once, and again only after a write has worked in between.
TEST(Journal, FailureToldOnceAndAgainAfterRecovery)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    const QString day = folder + QStringLiteral("/2026-12-13.log");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), day));
    TJournal j(folder);
    const QString first = j.Append(QStringLiteral("a"), kMorning);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Не удалось записать журнал journal\\2026-12-13.log: "))) << first.toStdString();
    EXPECT_TRUE(j.Append(QStringLiteral("b"), kMorning).isEmpty());
    QFile::remove(day);
    EXPECT_TRUE(j.Append(QStringLiteral("c"), kMorning).isEmpty());
    EXPECT_EQ(readAll(day), QByteArray("2026-12-13 09:05:07 c\n"));
    QFile::remove(day);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), day));
    EXPECT_FALSE(j.Append(QStringLiteral("d"), kMorning).isEmpty());
}

// The folder cannot be made (a file stands in its place): told once, nothing thrown.
TEST(Journal, FolderInTheWayIsTold)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("journal"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TJournal j(folder);
    EXPECT_EQ(j.Append(QStringLiteral("a"), kMorning),
              QStringLiteral("Не удалось записать журнал journal\\2026-12-13.log: не могу создать папку journal"));
    EXPECT_TRUE(j.Append(QStringLiteral("b"), kMorning).isEmpty());
    EXPECT_TRUE(j.Tail(kMorning.date()).isEmpty());
}
