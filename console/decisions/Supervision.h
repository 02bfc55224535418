#pragma once
// Decisions of the main window's process supervisor (Timer3) and flag-file poller
// (ptimer), free of widgets: the lines of the system and register lists, the hint
// line with its colour, cursor and timer action, the Russian word forms of the mail
// counts, and counting flagged records of a mail table.
#include "DBF.h"
#include "ExchangeContract.h"
#include "Gvar.h"
#include "MonitorState.h"
#include "TableWalk.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace xr::supervision {

// Connected means exactly the text "Интернет ПОДКЛЮЧЕН".
bool IsConnected(const QString &internetState);

// ---- Process supervisor -------------------------------------------------------

inline const QString ExchangeOn = QStringLiteral("Модуль обмена ВКЛЮЧЕН");
inline const QString ExchangeOff = QStringLiteral("Модуль обмена ВЫКЛЮЧЕН!");
inline const QString UpdaterOn = QStringLiteral("Модуль обновлений ВКЛЮЧЕН");
inline const QString UpdaterOff = QStringLiteral("Модуль обновлений ВЫКЛЮЧЕН");

struct SystemState {
    QStringList lines;          // ListBox3: exchange module, updater module, Internet state
    bool startExchange = false; // start roraveza.exe (hidden) this tick
    bool startUpdater = false;  // start xrrupdater.exe (hidden) this tick
};

// ListBox3 lines from the running process names (exact, case-sensitive match) and the
// Internet state text (left out while empty).
SystemState SystemLines(const QStringList &processNames, const QString &internetState);

// The register status text of store entry N (1..5), register i (1..9).
using RegisterStatus = std::function<QString(int N, int i)>;

// ListBox1 lines of a finished monitor pass: for N = 1..5, i = 1..9 in that order,
// the status text of every register whose address and status text are both non-empty.
QStringList RegisterLines(const TSettings &settings, const RegisterStatus &status);
// The same over a copy of the 45 texts, [N][i] (index 0 unused).
QStringList RegisterLines(const TSettings &settings,
                          const std::array<std::array<QString, 10>, 6> &texts);

// ---- Flag-file poller ---------------------------------------------------------

// Which of the other programs' flag files, and of the console's request files not yet
// taken by their consumer, exist this tick.
struct FlagFiles {
    bool update = false;    // update\go.txt
    bool receipts = false;  // temp\downloading.txt
    bool stock = false;     // temp\downloading_inv.txt
    bool documents = false; // temp\downloading_doc.txt
    bool mail = false;      // temp\getmail.txt
    bool reportsRequest = false;   // loadtrz.pos
    bool stockRequest = false;     // getinvent.f
    bool documentsRequest = false; // getdoc.f
    bool documentListRequest = false; // getdoc.lst

    // The names of the files that exist, in the order above.
    QStringList Names() const;
};
// Tests the flag and request files in the current folder, each once.
FlagFiles ReadFlagFiles();

enum class HintColour { Red, Green };
enum class HintCursor { Arrow, Hand };
// What the poller does to the automatic connection timers after setting the hint.
enum class TimerAction { None, SuspendAutoDisconnect, RequestAutoConnect, Idle };

inline constexpr quint32 HintRed = 0xFFFF0000;   // RGB 255, 0, 0
inline constexpr quint32 HintGreen = 0xFF008000; // RGB 0, 128, 0
inline quint32 HintRgb(HintColour c) { return c == HintColour::Red ? HintRed : HintGreen; }

struct Hint {
    int row = 12; // the row of the decision table that applied, 1..12
    QString text;
    HintColour colour = HintColour::Green;
    HintCursor cursor = HintCursor::Arrow;
    TimerAction action = TimerAction::Idle;
};

inline const QString NoHints = QStringLiteral("В данный момент подсказок нет.");
// Both mail hints start with this; a click on such a hint opens the mailbox.
inline const QString MailHintPrefix = QStringLiteral("У Вас имеется ");

using Counter = std::function<int()>;

// One poller decision. The counters are called lazily: countUnread only when no flag
// file applies, countUnsent only when there is no unread message.
Hint PollerHint(const FlagFiles &flags, bool connected, const Counter &countUnread,
                const Counter &countUnsent);

// Word forms following the count (n written in decimal before them). The forms for
// 1 and 21 end in a Latin "e" before the full stop.
QString UnreadForm(int n);
QString UnsentForm(int n);

// ---- Counting flagged records -------------------------------------------------

// Counts the records whose field `field` equals `value` exactly, by the shared table
// walk: a table that cannot be opened counts 0, an error while walking keeps the count
// so far. Table is TDBF (a template so tests can drive a scripted table).
template <class Table>
int CountFlagged(Table &dbf, const QString &tableName, int field, const QString &value)
{
    int count = 0;
    storage::WalkTable(dbf, tableName, [&](int) {
        if (dbf.GetFieldData(field) == value)
            ++count;
    });
    return count;
}

// Unread received messages: base\mail_down.dbf, read flag "0".
inline int CountUnread(TDBF &dbf)
{
    return CountFlagged(dbf, exchange::MailDownTable, exchange::mail_down::ReadFlag,
                        exchange::mail_down::Unread);
}
// Unsent messages: base\mail_up.dbf, sent flag "0".
inline int CountUnsent(TDBF &dbf)
{
    return CountFlagged(dbf, exchange::MailUpTable, exchange::mail_up::SentFlag,
                        exchange::mail_up::Unsent);
}

} // namespace xr::supervision
