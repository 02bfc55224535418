#pragma once
// When the console tells the desktop that something went wrong, and what it says. Fed
// with what the monitor, the supervisor and the poller saw; returns the notifications
// to show. Widget-free and clock-free: every call takes the time.
//
// Rules:
//  - a register that has answered since start and then failed three passes in a row:
//    "Касса N не отвечает"; when it answers again, "Касса N снова на связи" in place of
//    that notification (only when it was shown);
//  - the exchange module or the updater not running for three supervisor ticks in a
//    row although the console started it each tick;
//  - the unread count grew: "Новое сообщение" with the subject of the newest unread
//    message, or "Новых сообщений: K";
//  - reports waiting in base\upload.dbf for more than a day while the Internet is down;
//  - what holds when the first monitor pass ends is known to whoever looks at the
//    window and is not notified; nothing is notified before that;
//  - at most one notification of a kind for one register (module) in 10 minutes; one
//    held back is shown once the 10 minutes are over if its cause still holds.
#include "ExchangeContract.h"
#include "Gvar.h"
#include "MonitorState.h"
#include "TableWalk.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace xr::alerts {

enum class Kind { RegisterDown, RegisterBack, ModuleDown, NewMail, ReportsWaiting };
// What a click on the notification opens.
enum class Target { MainWindow, Mailbox };

inline constexpr int kMinGapSeconds = 600;    // one per kind and register in 10 minutes
inline constexpr int kFailedPasses = 3;       // passes without an answer before "не отвечает"
inline constexpr int kModuleTicks = 3;        // supervisor ticks without the module
inline constexpr int kBodyLimit = 200;        // characters of a body, entities included

struct Alert {
    Kind kind = Kind::RegisterDown;
    int store = 0; // register alerts: store entry 1..5; module alerts: 1 exchange, 2 updater
    int reg = 0;   // register 1..9
    QString summary;
    QString body;  // plain text, markup characters escaped, at most kBodyLimit characters
    Target target = Target::MainWindow;
    // A "снова на связи" takes the place of the "не отвечает" of the same register.
    bool replacesDown = false;

    bool operator==(const Alert &) const = default;
};

// A body made safe: one line, markup escaped, at most kBodyLimit characters.
QString Body(const QString &text);

// The date of a table's date field ("dd.MM.yy" as the table component gives it, or
// "dd.MM.yyyy"); invalid when it is neither.
QDate TableDate(const QString &text);
// Reports whose date says they have waited more than 24 hours at `now`: the table keeps
// the day only, so a report counts once the whole day after its date has passed.
int WaitingOverADay(const QList<QDate> &unsentDates, const QDateTime &now);

class AlertRules {
public:
    // A monitor pass has finished: the register texts of that pass.
    QList<Alert> OnPass(const TSettings &settings, const TPosStatusTexts &texts, const QDateTime &now);
    // A supervisor tick: whether each module is in the process list.
    QList<Alert> OnModules(bool exchangeRunning, bool updaterRunning, const QDateTime &now);
    // A poller tick that counted the unread messages; newestSubject: subject of the
    // newest unread message.
    QList<Alert> OnUnread(int unread, const QString &newestSubject, const QDateTime &now);
    // The unsent reports' count waiting over a day, and the Internet state.
    QList<Alert> OnReports(int waitingOverADay, bool connected, const QDateTime &now);

    // True once the first monitor pass has ended.
    bool Started() const { return passes_ > 0; }

private:
    // One cause of a notification: holds, shown (or known at the first pass), last shown.
    struct Episode {
        bool active = false;
        bool known = false;    // notified, or already there when the first pass ended
        bool notified = false; // a notification was sent for this episode
        QDateTime since;
        QDateTime lastSent;
    };
    // Advances an episode: holds, the cause is there; due, it has lasted long enough to
    // be told. True when a notification is to be shown now.
    bool step(Episode &e, bool holds, bool due, const QDateTime &now);

    int passes_ = 0;
    struct Register {
        bool answered = false; // answered at least once since start
        int failed = 0;        // passes without an answer in a row
        QDateTime firstFailed; // when the first of them was seen
        Episode down;
    };
    QMap<int, Register> registers_; // key N * 10 + i
    int moduleMissing_[3] = {0, 0, 0};
    Episode module_[3];
    int mailBase_ = -1; // unread count already told of (or seen at start)
    QDateTime mailSent_;
    Episode reports_;
};

// ---- Tray icon --------------------------------------------------------------------

struct TrayState {
    bool ok = true;
    QString toolTip;
    bool operator==(const TrayState &) const = default;
};
// From the lines the main window shows: the system lines drawn red (a module off, the
// Internet down) and the register lines drawn red are the problems, listed in those
// words; at most kTrayProblems of them, then how many more.
inline constexpr int kTrayProblems = 10;
TrayState Tray(const QStringList &systemLines, const QStringList &registerLines);

} // namespace xr::alerts

namespace xr::alerts {
// Unread messages of base\mail_down.dbf and the subject of the newest (last in table
// order) of them, by the shared table walk; a table that cannot be opened counts 0.
struct UnreadMail {
    int count = 0;
    QString newestSubject;
};
template <class Table>
UnreadMail ReadUnread(Table &dbf)
{
    namespace md = exchange::mail_down;
    UnreadMail mail;
    storage::WalkTable(dbf, exchange::MailDownTable, [&](int) {
        if (dbf.GetFieldData(md::ReadFlag) == md::Unread) {
            ++mail.count;
            mail.newestSubject = dbf.GetFieldData(md::Subject);
        }
    });
    return mail;
}
} // namespace xr::alerts
