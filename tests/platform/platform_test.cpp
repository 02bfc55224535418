/*
 * Tests the platform layer: Windows-style path text turned into host paths, byte-exact round trips
 * through two Cyrillic code pages, date and number formats driven by environment variables, shared
 * and exclusive file opens, plain file copy and delete, and listing and starting processes.
 * EnvGuard sets or clears one variable for a scope and puts back its earlier state when destroyed,
 * so XR_* settings never leak between tests. Tests that change the current folder set it back at
 * their end. The process tests start real programs from a temporary folder and kill or reap them
 * before returning.
 */
#include "CodePage.h"
#include "Files.h"
#include "Paths.h"
#include "Processes.h"
#include "Regional.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace xr::platform;

namespace {
// Sets an environment variable for the life of the object.
struct EnvGuard {
    // The variable's name and its value before the guard touched it, kept so the destructor can
    // put it back.
    QByteArray name, old;
    // Needed besides old because qgetenv gives an empty array both for an unset variable and for
    // one set to an empty string.
    bool had;
    // Members are initialised in declaration order, so old and had are both read before the
    // constructor body changes the variable.
    EnvGuard(const char *n, const char *v) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        // A null value means the variable is removed for the guard's lifetime rather than set to
        // an empty string.
        if (v)
            qputenv(n, v);
        else
            qunsetenv(n);
    }
    // Restores the exact earlier state: the old value if the variable existed, otherwise removal.
    ~EnvGuard()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};
} // namespace

// Relative text is resolved against the current folder, a C: drive prefix of either case is mapped
// onto XR_DRIVE_C, and every backslash becomes a slash. The last case shows that an absolute host
// path is kept as is and a doubled slash is not collapsed.
TEST(Paths, WindowsTextBecomesHostPath)
{
    EnvGuard drive("XR_DRIVE_C", "/srv/drive_c");
    const QString cwd = QDir::currentPath();
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("base\\kassbook.dbf"), cwd + QStringLiteral("/base/kassbook.dbf")},
        {QStringLiteral("terminate.txt"), cwd + QStringLiteral("/terminate.txt")},
        {QStringLiteral("c:\\T_pos\\pos01\\unload.flr"), QStringLiteral("/srv/drive_c/T_pos/pos01/unload.flr")},
        {QStringLiteral("C:\\Инвентаризация_Бурмалька\\"), QStringLiteral("/srv/drive_c/Инвентаризация_Бурмалька/")},
        {QStringLiteral("/tmp/x.dbf"), QStringLiteral("/tmp/x.dbf")},
        {QStringLiteral("/srv/store/\\temp\\"), QStringLiteral("/srv/store//temp/")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hostPath(c.in), c.out) << c.in.toStdString();
    // The name is taken after the last separator of either kind.
    EXPECT_EQ(fileNameOf(QStringLiteral("base\\kassbook.dbf")), QStringLiteral("kassbook.dbf"));
    EXPECT_EQ(fileNameOf(QStringLiteral("/a/b.dbf")), QStringLiteral("b.dbf"));
}

// Each of the 256 bytes must decode to exactly one character and encode back to the same byte,
// which shows both tables are complete and one-to-one.
TEST(CodePage, RoundTripsEveryByteOfBothCodePages)
{
    for (CodePage cp : {CodePage::Win1251, CodePage::Dos866}) {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = decode(all, cp);
        // A size of 256 shows no byte was dropped or expanded to two characters.
        ASSERT_EQ(text.size(), 256);
        const auto back = encode(text, cp);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, all);
    }
}

TEST(CodePage, KnownLettersAndRefusals)
{
    EXPECT_EQ(decode(QByteArray("\xC0\xFF\xA8\xB8", 4), CodePage::Win1251), QStringLiteral("АяЁё"));
    EXPECT_EQ(decode(QByteArray("\x80\xEF\xF0\xF1", 4), CodePage::Dos866), QStringLiteral("АяЁё"));
    EXPECT_EQ(*encode(QStringLiteral("Ёлка №1"), CodePage::Win1251), QByteArray("\xA8\xEB\xEA\xE0 \xB9" "1"));
    // A character the code page cannot hold is refused, never replaced by "?".
    EXPECT_FALSE(encode(QStringLiteral("日本"), CodePage::Win1251).has_value());
    EXPECT_FALSE(encode(QStringLiteral("€"), CodePage::Dos866).has_value());
    EXPECT_EQ(recode('\x80', CodePage::Dos866, CodePage::Win1251), std::optional<char>('\xC0'));
}

// With the three variables unset the defaults apply: day.month.year, hours without a leading zero,
// and a comma as the decimal separator.
TEST(Regional, DefaultsAndOverrides)
{
    {
        EnvGuard a("XR_SHORT_DATE", nullptr), b("XR_LONG_TIME", nullptr), c("XR_DECIMAL_SEPARATOR", nullptr);
        const QDateTime dt(QDate(2006, 12, 5), QTime(21, 15, 3));
        EXPECT_EQ(dateTimeToStr(dt), QStringLiteral("05.12.2006 21:15:03"));
        EXPECT_EQ(timeToStr(QTime(9, 5, 0)), QStringLiteral("9:05:00"));
        EXPECT_EQ(decimalSeparator(), QLatin1Char(','));
        EXPECT_EQ(strToDateTime(QStringLiteral("05.12.2006 21:15:03")), dt);
        // A date that does not exist is refused rather than rolled over into March.
        EXPECT_FALSE(strToDate(QStringLiteral("31.02.2006")).has_value());
        EXPECT_EQ(floatToStr(1500.5), QStringLiteral("1500,5"));
        // 0.1 + 0.2 is not exactly 0.3 in binary floating point; the expected "0,3" shows the
        // float is not printed with every digit.
        EXPECT_EQ(floatToStr(0.1 + 0.2), QStringLiteral("0,3"));
        EXPECT_EQ(strToFloat(QStringLiteral("12,5")), std::optional<double>(12.5));
        // Parsing is strict: the other separator, a grouping space and empty text are all refused.
        EXPECT_FALSE(strToFloat(QStringLiteral("12.5")).has_value());
        EXPECT_FALSE(strToFloat(QStringLiteral("1 000")).has_value());
        EXPECT_FALSE(strToFloat(QString()).has_value());
    }
    {
        // Every default is replaced by its variable, including a leading zero on the hour via
        // "HH".
        EnvGuard a("XR_SHORT_DATE", "yyyy-MM-dd"), b("XR_LONG_TIME", "HH:mm:ss"), c("XR_DECIMAL_SEPARATOR", ".");
        EXPECT_EQ(dateTimeToStr(QDateTime(QDate(2006, 12, 5), QTime(9, 1, 2))), QStringLiteral("2006-12-05 09:01:02"));
        EXPECT_EQ(floatToStr(1500.5), QStringLiteral("1500.5"));
        EXPECT_EQ(strToFloat(QStringLiteral("12.5")), std::optional<double>(12.5));
        EXPECT_FALSE(strToFloat(QStringLiteral("12,5")).has_value());
    }
}

// Any number of shared holders may coexist; an exclusive open needs no other holder, and it blocks
// shared opens in turn.
TEST(Files, SharedAndExclusiveOpens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    SharedFile a, b, c;
    ASSERT_TRUE(a.create(path, false));
    ASSERT_TRUE(a.writeAt(0, "abc", 3));
    EXPECT_TRUE(b.open(path, false)) << "two shared opens coexist";
    EXPECT_FALSE(c.open(path, true)) << "exclusive while shared holders exist";
    a.close();
    b.close();
    // Only after both shared holders are closed can the exclusive open succeed.
    ASSERT_TRUE(c.open(path, true));
    EXPECT_FALSE(a.open(path, false)) << "shared while an exclusive holder exists";
    char buf[4] = {};
    EXPECT_TRUE(c.readAt(0, buf, 3));
    EXPECT_STREQ(buf, "abc");
    // Reading 3 bytes from offset 2 of a 3-byte file would need bytes 2 to 4; the short read
    // counts as a failure, not as a partial result.
    EXPECT_FALSE(c.readAt(2, buf, 3)) << "a read past the end is a failure";
    // Opening does not create a file that is missing.
    EXPECT_FALSE(a.open(dir.filePath(QStringLiteral("missing.dbf")), false));
}

// The file functions take relative names, so the test works inside a temporary current folder and
// sets the old one back at the end.
TEST(Files, CopyExistDelete)
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_TRUE(writeFile(QStringLiteral("a.txt"), "one"));
    EXPECT_TRUE(fileExists(QStringLiteral("a.txt")));
    EXPECT_TRUE(writeFile(QStringLiteral("b.txt"), "older and longer"));
    // Copying over a longer existing file must leave exactly the source bytes, with no tail of the
    // old content.
    EXPECT_TRUE(copyFile(QStringLiteral("a.txt"), QStringLiteral("b.txt")));
    QByteArray content;
    EXPECT_TRUE(readFile(QStringLiteral("b.txt"), content));
    EXPECT_EQ(content, QByteArray("one"));
    // A failed copy does not leave an empty target behind.
    EXPECT_FALSE(copyFile(QStringLiteral("missing.txt"), QStringLiteral("c.txt")));
    EXPECT_FALSE(fileExists(QStringLiteral("c.txt")));
    EXPECT_TRUE(deleteFile(QStringLiteral("a.txt")));
    EXPECT_FALSE(fileExists(QStringLiteral("a.txt")));
    QDir().mkdir(QStringLiteral("base"));
    EXPECT_FALSE(fileExists(QStringLiteral("base"))) << "a folder is not a file";
    QDir::setCurrent(cwd);
}

// A name longer than 15 characters must come back whole, not cut to the short process name Linux
// keeps. A script must be listed under its own file name, not under its interpreter's.
TEST(Processes, FullNamesAndScriptNames)
{
    QTemporaryDir dir;
    // An executable with a name longer than 15 characters, and a script.
    const QString longName = dir.filePath(QStringLiteral("a_rather_long_program_name.exe"));
    QFile::copy(QStringLiteral("/bin/sleep"), longName);
    QFile::setPermissions(longName, QFile::ReadOwner | QFile::ExeOwner);
    const QString script = dir.filePath(QStringLiteral("roraveza.exe"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nsleep 30\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);

    QProcess p1, p2;
    p1.start(longName, {QStringLiteral("30")});
    p2.start(script, {});
    ASSERT_TRUE(p1.waitForStarted());
    ASSERT_TRUE(p2.waitForStarted());
    // Gives both processes time to replace themselves with the target program before the list is
    // taken.
    QThread::msleep(200);
    const QStringList names = runningProcessNames();
    EXPECT_TRUE(names.contains(QStringLiteral("a_rather_long_program_name.exe")));
    EXPECT_TRUE(names.contains(QStringLiteral("roraveza.exe")));
    // A kernel thread has no program file: it is listed by its own name.
    QFile kthreadd(QStringLiteral("/proc/2/comm"));
    // Checked only where process 2 is readable, as it may be absent inside a container.
    if (kthreadd.open(QIODevice::ReadOnly)) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(kthreadd.readAll()).trimmed()));
    }
    p1.kill();
    p2.kill();
    p1.waitForFinished();
    p2.waitForFinished();
}

// A child that has exited but has not been waited for stays in the process table; it must not
// count as running.
TEST(Processes, EndedButUnreapedProcessIsNotListed)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("zombie_check_prog.exe"));
    QFile::copy(QStringLiteral("/bin/true"), name);
    QFile::setPermissions(name, QFile::ReadOwner | QFile::ExeOwner);
    // The parent does not wait here, so after the child ends it stays a zombie until waitpid
    // below.
    const pid_t pid = fork();
    if (pid == 0) {
        execl(name.toLocal8Bit().constData(), "zombie_check_prog.exe", nullptr);
        // Reached only if exec fails; _exit keeps the child from running the rest of the test.
        _exit(1);
    }
    QThread::msleep(300); // it has ended; it stays a zombie until waited for
    EXPECT_FALSE(runningProcessNames().contains(QStringLiteral("zombie_check_prog.exe")));
    int status = 0;
    // Reaps the child so no zombie outlives the test.
    waitpid(pid, &status, 0);
}

TEST(Processes, StartProgramFromCurrentFolder)
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        QFile f(QStringLiteral("rasc.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch ran.txt\n");
    }
    QFile::setPermissions(QStringLiteral("rasc.exe"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    EXPECT_TRUE(startProgram(QStringLiteral("rasc.exe"), true));
    EXPECT_FALSE(startProgram(QStringLiteral("rasd.exe"), false)) << "a missing program is a failed start";
    // Polls up to 50 times at 50 ms, about 2.5 seconds, for the started script to finish its work.
    for (int i = 0; i < 50 && !QFile::exists(QStringLiteral("ran.txt")); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(QStringLiteral("ran.txt")));
    QDir::setCurrent(cwd);
}
