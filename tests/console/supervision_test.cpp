// Supervisor lines, the poller's hint decision and the mail count word forms.
#include "Supervision.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace xr::supervision;

namespace {

// ---- ListBox3 ---------------------------------------------------------------

struct SystemCase {
    const char *name;
    QStringList processes;
    QString internet;
    QStringList lines;
    bool startExchange;
    bool startUpdater;
};

TEST(SupervisorSystemLines, ModulesAndInternetInFixedOrder)
{
    const QString on1 = "Модуль обмена ВКЛЮЧЕН", off1 = "Модуль обмена ВЫКЛЮЧЕН!";
    const QString on2 = "Модуль обновлений ВКЛЮЧЕН", off2 = "Модуль обновлений ВЫКЛЮЧЕН";
    const QString up = "Интернет ПОДКЛЮЧЕН", down = "Интернет НЕ ПОДКЛЮЧЕН";
    // Lines come out in a fixed order: exchange module, update module, then Internet state when
    // that text is not empty. Per these cases, startExchange is true exactly when roraveza.exe is
    // absent, and startUpdater exactly when xrrupdater.exe is absent.
    const SystemCase cases[] = {
        {"both running, connected", {"bash", "xrrupdater.exe", "roraveza.exe"}, up, {on1, on2, up}, false, false},
        {"none running, not connected", {"bash"}, down, {off1, off2, down}, true, true},
        {"empty Internet state is left out", {"roraveza.exe"}, "", {on1, off2}, false, true},
        {"names are exact and case-sensitive",
         {"Roraveza.exe", "roraveza.exe.old", "xrrupdater", "XRRUPDATER.EXE"}, up, {off1, off2, up}, true, true},
        {"empty process list", {}, down, {off1, off2, down}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SystemState s = SystemLines(c.processes, c.internet);
        EXPECT_EQ(s.lines, c.lines);
        EXPECT_EQ(s.startExchange, c.startExchange);
        EXPECT_EQ(s.startUpdater, c.startUpdater);
    }
}

TEST(SupervisorRegisterLines, ConfiguredRegistersWithTextInStoreAndRegisterOrder)
{
    // Stores and registers are counted from 1. Only a register with an address in PosDir and
    // non-empty text gives a line.
    TSettings settings;
    settings.Mag[1].PosDir[1] = "127.0.0.11";
    settings.Mag[1].PosDir[3] = "127.0.0.13"; // configured, but no text yet
    settings.Mag[2].PosDir[9] = "127.0.1.19";
    settings.Mag[5].PosDir[1] = "127.0.2.1";
    // texts is indexed [store][register], matching Mag and PosDir.
    std::array<std::array<QString, 10>, 6> texts{};
    texts[5][1] = "Склад касса POS1 (127.0.2.1) включена";
    texts[2][9] = "Филиал касса POS9 (127.0.1.19) НЕ ДОСТУПНА";
    texts[1][1] = "Магазин ХР касса POS1 (127.0.0.11) включена";
    texts[1][2] = "Магазин ХР касса POS2 () НЕ ДОСТУПНА"; // text without an address
    // Lines follow store and then register order, not the order the texts were filled: they are
    // filled 5, 2, 1 but come out 1, 2, 5.
    const QStringList expected = {texts[1][1], texts[2][9], texts[5][1]};
    EXPECT_EQ(RegisterLines(settings, texts), expected);
    // The callback overload must give the same lines as the array overload.
    EXPECT_EQ(RegisterLines(settings, [&](int n, int i) { return texts[n][i]; }), expected);
    EXPECT_TRUE(RegisterLines(TSettings{}, texts).isEmpty());
}

// ---- Poller hint ------------------------------------------------------------

struct RowExpectation {
    QString text;
    HintColour colour;
    HintCursor cursor;
    TimerAction action;
};

const RowExpectation &row(int r)
{
    using C = HintColour;
    using K = HintCursor;
    using A = TimerAction;
    // Row 0 is an empty placeholder, so row numbers 1 to 12 index directly. Rows 10 and 11 have no
    // text here because their text carries a count and comes from the case.
    static const RowExpectation rows[] = {
        {},
        {"Не отключайтесь от интернета 20 минут! Скачивается обновление!", C::Red, K::Arrow, A::SuspendAutoDisconnect},
        {"Подключитесь к Интернету на 20 минут! Имеются обновления!", C::Red, K::Arrow, A::RequestAutoConnect},
        {"Не отключайтесь от интернета! Скачиваются поступления!", C::Red, K::Arrow, A::SuspendAutoDisconnect},
        {"Закачка поступлений не завершена. Подключитесь к интернету на 20 минут!", C::Red, K::Arrow, A::RequestAutoConnect},
        {"Не отключайтесь от интернета! Скачиваются остатки для ревизии!", C::Red, K::Arrow, A::SuspendAutoDisconnect},
        {"Закачка остатков не завершена. Подключитесь к интернету на 20 минут!", C::Red, K::Arrow, A::RequestAutoConnect},
        {"Не отключайтесь от интернета! Скачиваются документы для ревизии!", C::Red, K::Arrow, A::SuspendAutoDisconnect},
        {"Закачка документов не завершена. Подключитесь к интернету на 20 минут!", C::Red, K::Arrow, A::RequestAutoConnect},
        {"Не отключайтесь от интернета! Закачиваются почтовые сообщения!", C::Red, K::Arrow, A::SuspendAutoDisconnect},
        {"", C::Red, K::Hand, A::None},
        {"", C::Red, K::Arrow, A::RequestAutoConnect},
        {"В данный момент подсказок нет.", C::Green, K::Arrow, A::Idle},
    };
    return rows[r];
}

struct HintCase {
    const char *name;
    FlagFiles flags;
    bool connected;
    int unread;
    int unsent;
    int row;
    QString text;          // only for the mail rows
    bool unreadCounted;    // countUnread was asked
    bool unsentCounted;    // countUnsent was asked
};

TEST(PollerHint, FirstApplicableRowWithLazyCounting)
{
    FlagFiles none;
    FlagFiles go{.update = true};
    FlagFiles rec{.receipts = true};
    FlagFiles inv{.stock = true};
    FlagFiles doc{.documents = true};
    FlagFiles mail{.mail = true};
    FlagFiles all{true, true, true, true, true};
    FlagFiles goAndMail{.update = true, .mail = true};
    FlagFiles docAndMail{.documents = true, .mail = true};
    FlagFiles recAndInv{.receipts = true, .stock = true};
    // Flags are checked in the order go.txt, receipts, stock, documents, mail download. The
    // connection state picks between the two rows of each flag, except mail download, which is row
    // 9 either way.
    const HintCase cases[] = {
        {"go.txt, connected", go, true, 5, 5, 1, {}, false, false},
        {"go.txt, offline", go, false, 5, 5, 2, {}, false, false},
        {"receipts, connected", rec, true, 0, 0, 3, {}, false, false},
        {"receipts, offline", rec, false, 0, 0, 4, {}, false, false},
        {"stock, connected", inv, true, 0, 0, 5, {}, false, false},
        {"stock, offline", inv, false, 0, 0, 6, {}, false, false},
        {"documents, connected", doc, true, 0, 0, 7, {}, false, false},
        {"documents, offline", doc, false, 0, 0, 8, {}, false, false},
        {"mail download, connected", mail, true, 3, 0, 9, {}, false, false},
        {"mail download, offline", mail, false, 3, 0, 9, {}, false, false},
        {"every flag: go.txt wins", all, false, 1, 1, 2, {}, false, false},
        {"go.txt and getmail.txt: only go.txt", goAndMail, true, 0, 0, 1, {}, false, false},
        {"documents before mail", docAndMail, false, 0, 0, 8, {}, false, false},
        {"receipts before stock", recAndInv, true, 0, 0, 3, {}, false, false},
        {"two unread, five unsent: unread only", none, true, 2, 5, 10,
         "У Вас имеется 2 непрочитанных сообщения.", true, false},
        {"one unread", none, false, 1, 0, 10, "У Вас имеется 1 непрочитанное сообщениe.", true, false},
        {"unsent only", none, false, 0, 5, 11, "У Вас имеется 5 неотправленных сообщений.", true, true},
        {"21 unsent", none, true, 0, 21, 11, "У Вас имеется 21 неотправленное сообщениe.", true, true},
        {"nothing, connected", none, true, 0, 0, 12, {}, true, true},
        {"nothing, offline", none, false, 0, 0, 12, {}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool unreadAsked = false, unsentAsked = false;
        // The counts are callbacks so the test can see which ones were called: unread only when no
        // flag is set, and unsent only when unread is zero. For "two unread, five unsent" the
        // result is row 10 and unsentAsked stays false.
        const Hint h = PollerHint(
            c.flags, c.connected, [&] { unreadAsked = true; return c.unread; },
            [&] { unsentAsked = true; return c.unsent; });
        ASSERT_EQ(h.row, c.row);
        const RowExpectation &e = row(c.row);
        // Mail rows take their expected text from the case; every other row takes it from the
        // table.
        EXPECT_EQ(h.text, c.text.isEmpty() ? e.text : c.text);
        EXPECT_EQ(h.colour, e.colour);
        EXPECT_EQ(h.cursor, e.cursor);
        EXPECT_EQ(h.action, e.action);
        EXPECT_EQ(unreadAsked, c.unreadCounted);
        EXPECT_EQ(unsentAsked, c.unsentCounted);
    }
}

TEST(PollerHint, MailHintsStartWithTheClickablePrefixAndColoursAreExact)
{
    const FlagFiles none;
    const Hint unread = PollerHint(none, true, [] { return 3; }, [] { return 0; });
    EXPECT_EQ(unread.text, "У Вас имеется 3 непрочитанных сообщения.");
    EXPECT_TRUE(unread.text.startsWith(MailHintPrefix));
    const Hint unsent = PollerHint(none, true, [] { return 0; }, [] { return 100; });
    EXPECT_EQ(unsent.text, "У Вас имеется 100 неотправленных сообщений.");
    EXPECT_TRUE(unsent.text.startsWith(MailHintPrefix));
    // Values are ARGB with full alpha: FF0000 for red and 008000 for green.
    EXPECT_EQ(HintRgb(HintColour::Red), 0xFFFF0000u);
    EXPECT_EQ(HintRgb(HintColour::Green), 0xFF008000u);
}

TEST(PollerHint, ConnectedMeansTheExactStateText)
{
    // Only the exact text counts, so the lowercase variant is false.
    EXPECT_TRUE(IsConnected("Интернет ПОДКЛЮЧЕН"));
    EXPECT_FALSE(IsConnected("Интернет НЕ ПОДКЛЮЧЕН"));
    EXPECT_FALSE(IsConnected(""));
    EXPECT_FALSE(IsConnected("Интернет подключен"));
}

// ---- Word forms -------------------------------------------------------------

// The forms go by the literal table: "1 or 21", "2, 3 or 4", any other count.
// O = form for one, F = form for 2..4, M = any other.
TEST(WordForms, LiteralTableForZeroToTwentyFiveAndAboveHundred)
{
    // Each word has three forms: index 0 for one, 1 for two to four, 2 for any other count.
    const QString unread[] = {" непрочитанное сообщениe.", " непрочитанных сообщения.", " непрочитанных сообщений."};
    const QString unsent[] = {" неотправленное сообщениe.", " неотправленных сообщения.", " неотправленных сообщений."};
    // One letter per count from 0 to 25: 1 and 21 take O, 2 to 4 take F, all others take M. For
    // example, n = 22 reads 'M', so index 2 gives " непрочитанных сообщений.".
    const char *kinds0to25 = "MOFFFMMMMMMMMMMMMMMMMOMMMM";
    auto index = [](char k) { return k == 'O' ? 0 : k == 'F' ? 1 : 2; };
    for (int n = 0; n <= 25; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(UnreadForm(n), unread[index(kinds0to25[n])]);
        EXPECT_EQ(UnsentForm(n), unsent[index(kinds0to25[n])]);
    }
    for (int n = 101; n <= 125; ++n) { // 101, 121, 102..104 stay "any other"
        SCOPED_TRACE(n);
        EXPECT_EQ(UnreadForm(n), unread[2]);
        EXPECT_EQ(UnsentForm(n), unsent[2]);
    }
}

TEST(WordForms, SingularEndsInLatinE)
{
    for (const QString &form : {UnreadForm(1), UnsentForm(21)}) {
        ASSERT_GE(form.size(), 2);
        EXPECT_EQ(form.at(form.size() - 2), QChar(0x0065)); // Latin small e
        EXPECT_EQ(form.back(), QChar('.'));
        EXPECT_EQ(form.count(QChar(0x0065)), 1);             // the only Latin letter
    }
    // The plural forms keep the Cyrillic spelling.
    EXPECT_TRUE(UnreadForm(5).endsWith(QStringLiteral("сообщений.")));
}

// ---- Flag files on disk ------------------------------------------------------

class FlagFilesOnDisk : public ::testing::Test {
protected:
    // Switches to an empty temporary folder with update and temp subfolders, because the flag
    // files are looked up relative to the current folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        QDir(dir.path()).mkpath("update");
        QDir(dir.path()).mkpath("temp");
    }
    void TearDown() override { QDir::setCurrent(old); }
    // Creates an empty file. A failed ASSERT here leaves only this helper, not the test.
    void touch(const QString &rel)
    {
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString old;
};

TEST_F(FlagFilesOnDisk, EachFileIsTestedInTheCurrentFolder)
{
    // An empty folder sets no flag.
    FlagFiles f = ReadFlagFiles();
    EXPECT_FALSE(f.update || f.receipts || f.stock || f.documents || f.mail);

    touch("temp/downloading_inv.txt");
    touch("temp/getmail.txt");
    touch("temp/downloading.txt.old"); // not a flag file
    // temp/downloading_inv.txt sets stock and temp/getmail.txt sets mail; only exact names count.
    f = ReadFlagFiles();
    EXPECT_FALSE(f.update);
    EXPECT_FALSE(f.receipts);
    EXPECT_TRUE(f.stock);
    EXPECT_FALSE(f.documents);
    EXPECT_TRUE(f.mail);

    // update/go.txt, temp/downloading.txt and temp/downloading_doc.txt add update, receipts and
    // documents.
    touch("update/go.txt");
    touch("temp/downloading.txt");
    touch("temp/downloading_doc.txt");
    f = ReadFlagFiles();
    EXPECT_TRUE(f.update && f.receipts && f.stock && f.documents && f.mail);
}

} // namespace
