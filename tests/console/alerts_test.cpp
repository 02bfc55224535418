// The alert rules: when the console notifies, how often, and with what text. Time is
// given to every call, so ten minutes pass without waiting.
#include "Alerts.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace xr::alerts;

namespace {
// A fixed start makes every date in the expected texts known: 13.12.2026 9:00:00.
const QDateTime kStart(QDate(2026, 12, 13), QTime(9, 0, 0));

// Store 1 has two registers and an FTP directory, so only its registers are checked.
TSettings oneStore(const QString &name = QStringLiteral("Магазин ХР"))
{
    TSettings s;
    s.Mag[1].Name = name;
    s.Mag[1].FtpDir = QStringLiteral("store1");
    s.Mag[1].PosDir[1] = QStringLiteral("127.0.0.1");
    s.Mag[1].PosDir[2] = QStringLiteral("127.0.0.2");
    s.Mag[2].PosDir[1] = QStringLiteral("127.0.0.5"); // entry without FTP directory: never pinged
    return s;
}

// The texts of one pass: register 1 always answers, register 2 as given.
TPosStatusTexts pass(const TSettings &s, bool secondAnswers)
{
    // Every store and each of nine registers gets a text. Only store 1 can answer: register 1
    // always, register 2 as asked. All unset entries read as not answering.
    TPosStatusTexts t;
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 9; ++i)
            t[n][i] = PosStatusText(s.Mag[n].Name, i, s.Mag[n].PosDir[i], n == 1 && (i == 1 || secondAnswers));
    return t;
}

// Plays a script of steps, `seconds` apart; '+' lets ten minutes pass. Every other
// character goes to `step`, which returns what that step shows in the result (nothing
// for a step that only sets the scene).
QString play(const char *script, int seconds, const std::function<std::optional<QChar>(char, const QDateTime &)> &step)
{
    // Time advances before each step, so the first step already runs `seconds` after kStart.
    QDateTime now = kStart;
    QString shown;
    for (const char *c = script; *c; ++c) {
        // A '+' adds 600 seconds and yields no character, so the result is one character shorter
        // than the script for each '+'.
        now = now.addSecs(*c == '+' ? 600 : seconds);
        if (*c == '+')
            continue;
        // A step that returns nullopt only prepares state and adds nothing to the result.
        if (const auto mark = step(*c, now))
            shown += *mark;
    }
    return shown;
}

// Joins the summaries with '|' and marks replacing alerts, so a failed count assertion shows what
// was raised.
QString describe(const QList<Alert> &alerts)
{
    QStringList out;
    for (const Alert &a : alerts)
        out.append(a.summary + (a.replacesDown ? QStringLiteral(" (replaces)") : QString()));
    return out.join(QLatin1Char('|'));
}
} // namespace

// Passes of register 2, one every 4 seconds unless a step says otherwise: 'y' answered,
// 'n' no answer, '+' ten minutes pass before the next pass. Expected: what each pass
// notified, '.' nothing, 'D' down, 'B' back in place of the down notice.
TEST(AlertRules, RegisterDownAndBackByPasses)
{
    // Read "yynnny" as answered twice, three failed passes, then answered. The down notice comes
    // on the third consecutive failure and the back notice on the next answer, giving "....DB".
    const struct {
        const char *name;
        const char *passes;
        const char *expected;
    } cases[] = {
        {"three failed passes after answering", "yynnny", "....DB"},
        {"down stays one notice", "ynnnnnn", "...D..."},
        {"two failed passes are not enough", "ynnynny", "......."},
        {"never answered since start: nobody's news", "nnnnnyy", "......."},
        {"answered late, then lost", "nnynnn", ".....D"},
        {"down again within ten minutes: held", "ynnnynnnnn", "...DB....."},
        {"held down shown once the ten minutes are over", "ynnnynnn+n", "...DB...D"},
        {"held down that recovered is never told", "ynnnynnny+y", "...DB....."},
        {"down again after ten minutes", "ynnny+nnn", "...DB..D"},
    };
    // Each case gets fresh settings and rules, so no hold time carries over from the case before.
    for (const auto &c : cases) {
        const TSettings s = oneStore();
        AlertRules rules;
        const QString got = play(c.passes, 4, [&](char p, const QDateTime &now) -> std::optional<QChar> {
            const QList<Alert> alerts = rules.OnPass(s, pass(s, p == 'y'), now);
            // One pass raises at most one alert, since only register 2 can change.
            EXPECT_LE(alerts.size(), 1) << c.name;
            for (const Alert &a : alerts) {
                EXPECT_EQ(a.store, 1);
                EXPECT_EQ(a.reg, 2) << "register 1 always answers; entry 2 is never pinged";
                // Only the back notice replaces the earlier down notice; both open the main window
                // when clicked.
                EXPECT_EQ(a.replacesDown, a.kind == Kind::RegisterBack);
                EXPECT_EQ(a.target, Target::MainWindow);
            }
            if (alerts.isEmpty())
                return QLatin1Char('.');
            return alerts[0].kind == Kind::RegisterDown ? QLatin1Char('D') : QLatin1Char('B');
        });
        // In "ynnnynnn+n" the '+' adds no mark, so ten script characters give nine marks. The last
        // D appears only after the ten minutes have passed.
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(AlertRules, RegisterTexts)
{
    // The store name is escaped for markup and its newline becomes a space, which leaves two
    // spaces before "касса". The 300-character name is cut.
    const struct {
        QString store;
        QString downBody;
        QString backBody;
    } cases[] = {
        {QStringLiteral("Магазин ХР"),
         QStringLiteral("Магазин ХР касса POS2 (127.0.0.2) не отвечает с 13.12.2026 9:00:08"),
         QStringLiteral("Магазин ХР касса POS2 (127.0.0.2) снова отвечает; не отвечала с 13.12.2026 9:00:08 до 9:00:20")},
        {QStringLiteral("<b>Ромашка</b> & Ко\n"),
         QStringLiteral("&lt;b&gt;Ромашка&lt;/b&gt; &amp; Ко  касса POS2 (127.0.0.2) не отвечает с 13.12.2026 9:00:08"),
         QStringLiteral("&lt;b&gt;Ромашка&lt;/b&gt; &amp; Ко  касса POS2 (127.0.0.2) снова отвечает; не отвечала с "
                        "13.12.2026 9:00:08 до 9:00:20")},
        {QString(300, QLatin1Char('x')), QString(199, QLatin1Char('x')) + QStringLiteral("…"),
         QString(199, QLatin1Char('x')) + QStringLiteral("…")},
    };
    for (const auto &c : cases) {
        const TSettings s = oneStore(c.store);
        AlertRules rules;
        QList<Alert> all;
        // Passes run at 9:00:04, :08, :12, :16 and :20. The down notice comes on the third failure
        // at :16 but names 9:00:08, the first failed pass; the back notice ends the span at
        // 9:00:20.
        const char *passes = "ynnny";
        for (int k = 0; passes[k]; ++k)
            all += rules.OnPass(s, pass(s, passes[k] == 'y'), kStart.addSecs(4 * (k + 1)));
        // describe puts the raised summaries into the failure message.
        ASSERT_EQ(all.size(), 2) << describe(all).toStdString();
        EXPECT_EQ(all[0].summary, QStringLiteral("Касса 2 не отвечает"));
        EXPECT_EQ(all[0].body, c.downBody);
        EXPECT_EQ(all[1].summary, QStringLiteral("Касса 2 снова на связи"));
        EXPECT_EQ(all[1].body, c.backBody);
        // The 300-character name leaves 199 characters plus an ellipsis, 200 in all, and the body
        // must not exceed kBodyLimit.
        EXPECT_LE(all[0].body.size(), kBodyLimit);
    }
}

// Supervisor ticks of one module: 'r' running, 'm' missing, 'P' the first monitor pass
// ends, '+' ten minutes pass. Expected per tick: '.' nothing, 'M' module notice.
TEST(AlertRules, ModuleNotRunning)
{
    // Ticks are one second apart. 'P' feeds a fully answering pass and adds no mark, so the
    // expected string is one character shorter than the script.
    const struct {
        const char *name;
        const char *ticks;
        const char *expected;
    } cases[] = {
        {"missing for three ticks after start", "Prrmmmm", "....M."},
        {"two missing ticks are a restart", "Prmmrmmr", "......."},
        {"missing since start: known", "mmPmmmmm", "......."},
        {"missing before the first pass, three ticks after it", "mPmmm", "...."},
        {"nothing before the first pass", "rmmmmP", "....."},
        {"again within ten minutes: held, then shown", "Pmmmrmmm+m", "..M....M"},
    };
    for (const auto &c : cases) {
        const TSettings s = oneStore();
        AlertRules rules;
        const QString got = play(c.ticks, 1, [&](char t, const QDateTime &now) -> std::optional<QChar> {
            // Module notices count only after the first monitor pass. A module already missing at
            // that point is known, as "mmPmmmmm" shows.
            if (t == 'P') {
                rules.OnPass(s, pass(s, true), now);
                return std::nullopt;
            }
            // The first argument is the exchange module and the second the updater; the updater is
            // held running here, so only exchange notices can appear.
            const QList<Alert> exchange = rules.OnModules(t == 'r', true, now);
            for (const Alert &a : exchange) {
                EXPECT_EQ(a.summary, QStringLiteral("Модуль обмена не работает"));
                EXPECT_TRUE(a.body.startsWith(QStringLiteral("Модуль обмена ВЫКЛЮЧЕН! Запустить roraveza.exe не удается с ")))
                    << a.body.toStdString();
            }
            // In "Prrmmmm" the third consecutive missing tick raises the notice and the fourth
            // stays silent.
            return exchange.isEmpty() ? QLatin1Char('.') : QLatin1Char('M');
        });
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.name;
    }
    // The updater has its own notice and its own ten minutes.
    const TSettings s = oneStore();
    AlertRules rules;
    // After the first pass both modules are missing for three ticks. The third tick raises one
    // notice for each, exchange first, so got[1] is the updater's.
    rules.OnPass(s, pass(s, true), kStart);
    QList<Alert> got;
    for (int k = 1; k <= 3; ++k)
        got += rules.OnModules(false, false, kStart.addSecs(k));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[1].summary, QStringLiteral("Модуль обновлений не работает"));
    // The body gives the time of the first missing tick, one second after kStart.
    EXPECT_EQ(got[1].body, QStringLiteral("Модуль обновлений ВЫКЛЮЧЕН. Запустить xrrupdater.exe не удается с 9:00:01."));
}

TEST(AlertRules, NewMail)
{
    struct Step {
        int minutes; // since start
        int unread;
        QString subject;
        QString body; // expected body; empty: no notification
    };
    // Carriage return and line feed each become a space, the bell character is dropped and the
    // markup is escaped, as the third case expects.
    const QString noise = QStringLiteral("Прайс\r\n<b>срочно</b>\x07");
    const struct {
        const char *name;
        bool started;
        QList<Step> steps;
    } cases[] = {
        {"one new message shows its subject", true,
         {{0, 2, "a", ""}, {1, 3, QStringLiteral("Скидки"), QStringLiteral("Скидки")}}},
        {"several at once are counted", true, {{0, 1, "a", ""}, {1, 4, "b", QStringLiteral("Новых сообщений: 3")}}},
        {"a subject cleaned and escaped", true, {{0, 0, "", ""}, {1, 1, noise, QStringLiteral("Прайс  &lt;b&gt;срочно&lt;/b&gt;")}}},
        {"no subject: the count", true, {{0, 0, "", ""}, {1, 1, QStringLiteral("  "), QStringLiteral("Новых сообщений: 1")}}},
        {"before the first pass: only a baseline", false, {{0, 0, "", ""}, {1, 5, "x", ""}}},
        {"within ten minutes held, then the sum", true,
         {{0, 0, "", ""}, {1, 1, "a", "a"}, {5, 2, "b", ""}, {8, 3, "c", ""}, {11, 3, "c", QStringLiteral("Новых сообщений: 2")}}},
        {"reading lowers the baseline", true,
         {{0, 3, "", ""}, {1, 1, "", ""}, {2, 2, QStringLiteral("Новое"), QStringLiteral("Новое")}}},
        {"same count: nothing", true, {{0, 2, "", ""}, {20, 2, "x", ""}}},
    };
    // In every case the first step only sets the baseline unread count and expects no notice.
    for (const auto &c : cases) {
        const TSettings s = oneStore();
        AlertRules rules;
        // Without a first pass the count is taken only as a baseline, so five unread later raises
        // nothing.
        if (c.started)
            rules.OnPass(s, pass(s, true), kStart);
        for (const Step &st : c.steps) {
            // In the held case, 1 unread at minute 1 notifies with its subject. The counts at
            // minutes 5 and 8 fall within ten minutes and are held, and at minute 11 the two held
            // messages (3 minus 1) are shown as a count.
            const QList<Alert> got = rules.OnUnread(st.unread, st.subject, kStart.addSecs(60 * st.minutes));
            if (st.body.isEmpty()) {
                EXPECT_TRUE(got.isEmpty()) << c.name << " at " << st.minutes;
                continue;
            }
            ASSERT_EQ(got.size(), 1) << c.name << " at " << st.minutes;
            EXPECT_EQ(got[0].summary, QStringLiteral("Новое сообщение"));
            EXPECT_EQ(got[0].body, st.body) << c.name;
            // Mail notices open the mailbox when clicked.
            EXPECT_EQ(got[0].target, Target::Mailbox);
        }
    }
}

TEST(AlertRules, ReportsWaitingWhileOffline)
{
    const TSettings s = oneStore();
    // (minutes since start, waiting over a day, connected, first pass before this step, notified)
    const struct {
        const char *name;
        QList<std::tuple<int, int, bool, bool, bool>> steps;
    } cases[] = {
        {"offline with old reports", {{0, 0, false, true, false}, {1, 2, false, false, true}, {2, 2, false, false, false}}},
        {"online: nothing", {{0, 3, true, true, false}, {30, 3, true, false, false}}},
        {"already so at start: known", {{0, 1, false, false, false}, {1, 1, false, true, false}, {60, 1, false, false, false}}},
        {"again after going online and off", {{0, 0, false, true, false}, {1, 1, false, false, true}, {2, 1, true, false, false},
                                              {5, 1, false, false, false}, {12, 1, false, false, true}}},
    };
    for (const auto &c : cases) {
        AlertRules rules;
        // Each tuple holds minutes since kStart, reports waiting over a day, connected, whether a
        // pass runs first, and whether a notice is expected.
        for (const auto &[minutes, waiting, connected, passFirst, notified] : c.steps) {
            const QDateTime now = kStart.addSecs(60 * minutes);
            // A state already present before the first pass counts as known and is never told, as
            // the third case shows.
            if (passFirst)
                rules.OnPass(s, pass(s, true), now);
            // In the last case the offline spell from minute 5 gives nothing, since the minute-1
            // notice was under ten minutes before; it is told at minute 12.
            const QList<Alert> got = rules.OnReports(waiting, connected, now);
            ASSERT_EQ(got.size(), notified ? 1 : 0) << c.name << " at " << minutes;
            if (notified) {
                EXPECT_EQ(got[0].summary, QStringLiteral("Отчеты не отправлены"));
                EXPECT_EQ(got[0].body, QStringLiteral("Отчетов, ожидающих отправки больше суток: %1. Интернет НЕ "
                                                      "ПОДКЛЮЧЕН: подключитесь к Интернету.")
                                           .arg(waiting));
            }
        }
    }
}

TEST(AlertRules, TableDatesAndADaysWait)
{
    const struct {
        QString text;
        QDate date;
    } dates[] = {
        {"11.12.26", QDate(2026, 12, 11)}, {"11.12.2026", QDate(2026, 12, 11)}, {" 01.01.99 ", QDate(2099, 1, 1)},
        {"31.02.26", QDate()},            {"", QDate()},                       {"2026-12-11", QDate()},
    };
    // TableDate trims spaces and reads dd.MM.yy or dd.MM.yyyy, taking a two-digit year in the
    // 2000s, so "99" is 2099. An impossible day or another format gives a null date.
    for (const auto &d : dates)
        EXPECT_EQ(TableDate(d.text), d.date) << d.text.toStdString();

    // The table keeps the day only: a report of the 11th has surely waited a day on the 13th.
    const QList<QDate> unsent{QDate(2026, 12, 11), QDate(2026, 12, 12), QDate(2026, 12, 13), QDate(), QDate(2026, 11, 1)};
    // A date counts once it is at least two calendar days before today's date. On the 13th, the
    // 11th and 1 November count but the 12th does not; null dates never count.
    EXPECT_EQ(WaitingOverADay(unsent, QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1))), 2);
    // On the 12th at 23:59 only 1 November counts; on the 14th the 12th joins the 11th and 1
    // November.
    EXPECT_EQ(WaitingOverADay(unsent, QDateTime(QDate(2026, 12, 12), QTime(23, 59))), 1);
    EXPECT_EQ(WaitingOverADay(unsent, QDateTime(QDate(2026, 12, 14), QTime(8, 0))), 3);
}

TEST(AlertRules, TrayFromTheShownLines)
{
    const QString on = QStringLiteral("Модуль обмена ВКЛЮЧЕН"), off = QStringLiteral("Модуль обмена ВЫКЛЮЧЕН!");
    const QString upd = QStringLiteral("Модуль обновлений ВКЛЮЧЕН"), inet = QStringLiteral("Интернет ПОДКЛЮЧЕН");
    const QString noInet = QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН");
    const QString r1 = QStringLiteral("Магазин ХР касса POS1 (127.0.0.1) включена");
    const QString r2 = QStringLiteral("Магазин ХР касса POS2 (127.0.0.2) НЕ ДОСТУПНА");
    QStringList many;
    // Twelve failing register lines exercise the ten-line cut in the tooltip.
    for (int i = 0; i < 12; ++i)
        many.append(r2);
    const struct {
        QStringList system, registers;
        TrayState expected;
    } cases[] = {
        {{on, upd, inet}, {r1}, {true, QStringLiteral("XR Report Interface\nВсе работает.")}},
        {{off, upd, noInet}, {r1, r2}, {false, QStringLiteral("XR Report Interface\n") + off + "\n" + noInet + "\n" + r2}},
        {{on, upd, inet}, many, {false, QStringLiteral("XR Report Interface\n") + QStringList(many.mid(0, 10)).join("\n") + "\nи еще 2"}},
        {{}, {}, {true, QStringLiteral("XR Report Interface\nВсе работает.")}},
    };
    // ok holds only when no line reports a problem, and the tooltip then says everything works.
    // Otherwise the tooltip lists just the problem lines, at most ten, followed by "и еще N".
    // Empty input counts as working.
    for (const auto &c : cases)
        EXPECT_EQ(Tray(c.system, c.registers), c.expected) << c.expected.toolTip.toStdString();
}
