// Report requests for a period and full unload: NPOS, the lines of unload.flr, and which
// registers get it when some cannot be written.
#include "DbfFixture.h"
#include "Gvar.h"
#include "UnloadRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reg = xr::registers;

namespace {

// The test reads NPOS from config.ini in a temporary program folder, one table row at a time.
// Out-of-range counts are capped: "NPOS=10" and "NPOS=2147483647" both give 9. A value that does
// not parse as an int falls back to 1, so "2147483648" gives 1 because it is one past the int
// maximum.
TEST(UnloadRequest, NposFromConfigIniOfTheProgramFolder)
{
    QTemporaryDir program;
    // The real folder is saved here and put back at the end so that later tests see it unchanged.
    const QString old = Settings().ProgramFolder;
    Settings().ProgramFolder = program.path() + "/";
    const struct {
        const char *name;
        QByteArray ini; // empty: no config.ini
        int npos;
    } cases[] = {
        {"no config.ini", "", 1},
        {"no section POS", "[FTP]\r\nNPOS=3\r\n", 1},
        {"three registers", "[FTP]\r\nHost=127.0.0.1\r\n[POS]\r\nNPOS=3\r\n", 3},
        {"blanks and case", "[pos]\r\n npos = 2 \r\n", 2},
        {"not a number", "[POS]\r\nNPOS=two\r\n", 1},
        {"not a whole number", "[POS]\r\nNPOS=2.5\r\n", 1},
        {"zero is kept", "[POS]\r\nNPOS=0\r\n", 0},
        {"negative is kept", "[POS]\r\nNPOS=-5\r\n", -5},
        {"nine registers", "[POS]\r\nNPOS=9\r\n", 9},
        {"ten count as nine", "[POS]\r\nNPOS=10\r\n", 9},
        {"a billion count as nine", "[POS]\r\nNPOS=1000000000\r\n", 9},
        {"the largest integer counts as nine", "[POS]\r\nNPOS=2147483647\r\n", 9},
        {"beyond an integer is no number", "[POS]\r\nNPOS=2147483648\r\n", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before every row, so a row with an empty body really runs with no
        // config.ini and not with the previous row's file.
        QFile::remove(program.filePath("config.ini"));
        if (!c.ini.isEmpty()) {
            ASSERT_TRUE(dbftest::writeAll(program.filePath("config.ini"), c.ini));
        }
        EXPECT_EQ(reg::ReadNpos(), c.npos);
    }
    QFile::remove(program.filePath("config.ini"));
    // A folder named config.ini exists but cannot be read as a file, and it must give the same
    // fallback of 1 as a missing file.
    QDir(program.path()).mkdir("config.ini"); // cannot be read
    EXPECT_EQ(reg::ReadNpos(), 1);
    Settings().ProgramFolder = old;
}

TEST(UnloadRequest, LinesOfTheRequestFile)
{
    // A request is a tag line followed by an optional period line, and every line ends in CRLF.
    EXPECT_EQ(reg::FullUnloadRequestText(), QByteArray("<all>\r\n"));
    EXPECT_EQ(reg::PeriodRequestText(QDate(2009, 3, 1), QDate(2009, 3, 31)), QByteArray("<d>\r\n01.03.2009;31.03.2009\r\n"));
    // The period is written as chosen, also backwards, in the regional short date.
    EXPECT_EQ(reg::PeriodRequestText(QDate(2009, 3, 31), QDate(2009, 3, 1)), QByteArray("<d>\r\n31.03.2009;01.03.2009\r\n"));
    // The guard sets the short date format for this scope only. The two-digit years in the
    // expected text show that the period follows this format and not a fixed one.
    dbftest::EnvGuard date("XR_SHORT_DATE", "dd.MM.yy");
    EXPECT_EQ(reg::PeriodRequestText(QDate(2009, 1, 1), QDate(2009, 12, 5)), QByteArray("<d>\r\n01.01.09;05.12.09\r\n"));
}

TEST(UnloadRequest, FolderOfEachRegister)
{
    // The register number follows "pos0" without padding, so register 10 becomes pos010 and not
    // pos10.
    EXPECT_EQ(reg::UnloadRequestPath(1), "c:\\T_pos\\pos01\\unload.flr");
    EXPECT_EQ(reg::UnloadRequestPath(4), "c:\\T_pos\\pos04\\unload.flr");
    EXPECT_EQ(reg::UnloadRequestPath(10), "c:\\T_pos\\pos010\\unload.flr");
}

// In "all" mode the test expects registers 1 to min(NPOS, 9) and ignores the check boxes. It stops
// at the first failure and lists that register and every later one as missed; for example, NPOS
// 1000000000 with 8 failing writes 1..7 and misses 8 and 9. In "each" mode the checked boxes are
// taken in order and a failure skips only that register. The button stays enabled only when
// nothing is checked in "each" mode.
TEST(UnloadRequest, WhichRegistersGetTheFile)
{
    using Regs = QList<int>;
    const struct {
        const char *name;
        bool all;
        int npos;
        std::array<bool, 4> checked;
        Regs failing;
        Regs written, missed;
        bool disable;
    } cases[] = {
        {"all: 1..NPOS, check boxes ignored", true, 2, {false, false, true, false}, {}, {1, 2}, {}, true},
        {"all: NPOS beyond the four check boxes", true, 6, {}, {}, {1, 2, 3, 4, 5, 6}, {}, true},
        {"all: nine registers at most", true, 10, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, true},
        {"all: the largest NPOS is nine", true, 2147483647, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, true},
        {"all: a failure under a huge NPOS", true, 1000000000, {}, {8}, {1, 2, 3, 4, 5, 6, 7}, {8, 9}, true},
        {"all: the first failure ends the loop", true, 4, {}, {2}, {1}, {2, 3, 4}, true},
        {"all: register 1 fails, nothing written", true, 3, {}, {1}, {}, {1, 2, 3}, true},
        {"all: NPOS 0 writes nothing and disables", true, 0, {true, true, true, true}, {}, {}, {}, true},
        {"all: negative NPOS", true, -1, {}, {}, {}, {}, true},
        {"each: checked ones in order", false, 1, {false, true, false, true}, {}, {2, 4}, {}, true},
        {"each: a failure skips only that register", false, 4, {true, true, true, false}, {1}, {2, 3}, {1}, true},
        {"each: all checked fail", false, 4, {true, false, false, false}, {1}, {}, {1}, true},
        {"each: none checked keeps the button", false, 4, {}, {}, {}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Regs attempted;
        // The callback records every attempt and fails for the listed registers with an error that
        // names the register.
        const auto out = reg::SendUnloadRequest(c.all, c.npos, c.checked, [&](int n, QString &error) {
            attempted << n;
            if (c.failing.contains(n)) {
                error = QString("pos0%1: failed").arg(n);
                return false;
            }
            return true;
        });
        EXPECT_EQ(out.written, c.written);
        EXPECT_EQ(out.missed, c.missed);
        EXPECT_EQ(out.disableButton, c.disable);
        // Each row has at most one failing register, so failing[0] gives the expected firstError.
        EXPECT_EQ(out.firstError, c.failing.isEmpty() ? QString() : QString("pos0%1: failed").arg(c.failing[0]));
        // Any register that was tried must be written or failing, which shows that nothing is
        // attempted after "all" mode stops.
        for (int n : attempted)
            EXPECT_TRUE(c.written.contains(n) || c.failing.contains(n)) << n << " was tried after the loop ended";
    }
}

TEST(UnloadRequest, FileWriterOverwritesAndNamesTheReason)
{
    QTemporaryDir drive;
    dbftest::EnvGuard c("XR_DRIVE_C", drive.path().toStdString());
    QDir(drive.path()).mkpath("T_pos/pos01");
    // An existing period request is placed first so the test can show that it gets overwritten.
    ASSERT_TRUE(dbftest::writeAll(drive.filePath("T_pos/pos01/unload.flr"), "<d>\r\n01.01.2009;02.01.2009\r\n"));
    QString error;
    EXPECT_TRUE(reg::UnloadFileWriter("<all>\r\n")(1, error));
    EXPECT_EQ(dbftest::readAll(drive.filePath("T_pos/pos01/unload.flr")), QByteArray("<all>\r\n"));

    EXPECT_FALSE(reg::UnloadFileWriter("<all>\r\n")(2, error));
    EXPECT_EQ(error, "c:\\T_pos\\pos02\\unload.flr: нет такой папки");
    // Here the reason text is not fixed, so only the path prefix of the error is checked.
    QDir(drive.path()).mkpath("T_pos/pos03/unload.flr"); // a folder where the file should go
    EXPECT_FALSE(reg::UnloadFileWriter("<all>\r\n")(3, error));
    EXPECT_TRUE(error.startsWith("c:\\T_pos\\pos03\\unload.flr: ")) << error.toStdString();

    // MissedMessage lists the missed registers as №n and then appends firstError after its own
    // lead-in.
    reg::UnloadOutcome out;
    out.missed = {1, 2};
    out.firstError = "c:\\T_pos\\pos01\\unload.flr: нет такой папки";
    EXPECT_EQ(reg::MissedMessage(out),
              "Запрос не отправлен на кассы №1, №2.\nНе могу записать файл c:\\T_pos\\pos01\\unload.flr: нет такой папки");
}

} // namespace
