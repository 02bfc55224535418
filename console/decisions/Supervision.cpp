/*
 * Turns the supervisor's and the poller's inputs into display decisions without touching widgets.
 * SystemLines and RegisterLines map process names, the Internet text and the register texts of a
 * monitor snapshot to list lines. ReadFlagFiles tests each flag file once, and Names lists the
 * ones present. PollerHint walks a fixed priority of flag files, then unread and unsent mail, and
 * yields one Hint with its row 1..12, colour, cursor and timer action; the word-form helpers
 * supply the endings of the two mail hints.
 */
#include "Supervision.h"

#include "Files.h"

namespace xr::supervision {

bool IsConnected(const QString &internetState) { return internetState == kInternetConnected; }

SystemState SystemLines(const QStringList &processNames, const QString &internetState)
{
    SystemState s;
    // The exchange module comes first, the updater second and the Internet text last; a missing
    // program both shows its ВЫКЛЮЧЕН line and sets the flag that makes the supervisor start it
    // this tick.
    if (processNames.contains(exchange::ExchangeProgram, Qt::CaseSensitive)) {
        s.lines << ExchangeOn;
    } else {
        s.lines << ExchangeOff;
        s.startExchange = true;
    }
    if (processNames.contains(exchange::UpdaterProgram, Qt::CaseSensitive)) {
        s.lines << UpdaterOn;
    } else {
        s.lines << UpdaterOff;
        s.startUpdater = true;
    }
    // An empty Internet text adds no line, so the list then holds two lines instead of three.
    if (!internetState.isEmpty())
        s.lines << internetState;
    return s;
}

QStringList RegisterLines(const TSettings &settings, const RegisterStatus &status)
{
    QStringList lines;
    for (int n = 1; n <= 5; ++n) {
        for (int i = 1; i <= 9; ++i) {
            // A register with no configured address is skipped without asking for its text, and a
            // configured register with an empty text adds nothing; the order runs store by store,
            // registers 1..9 within each.
            if (settings.Mag[n].PosDir[i].isEmpty())
                continue;
            QString text = status(n, i);
            if (!text.isEmpty())
                lines << text;
        }
    }
    return lines;
}

QStringList RegisterLines(const TSettings &settings,
                          const std::array<std::array<QString, 10>, 6> &texts)
{
    // The lambda refers to `texts` instead of copying the 45 strings, and it is called only within
    // this call.
    return RegisterLines(settings, [&texts](int n, int i) { return texts[n][i]; });
}

FlagFiles ReadFlagFiles()
{
    using platform::fileExists;
    FlagFiles f;
    // Each file is tested once per call, so a file created just after its test is only seen on the
    // next tick.
    f.update = fileExists(exchange::UpdateFlag);
    f.receipts = fileExists(exchange::ReceiptsFlag);
    f.stock = fileExists(exchange::StockFlag);
    f.documents = fileExists(exchange::DocumentsFlag);
    f.mail = fileExists(exchange::MailFlag);
    f.reportsRequest = fileExists(exchange::ReportsRequest);
    f.stockRequest = fileExists(exchange::StockRequest);
    f.documentsRequest = fileExists(exchange::DocumentsRequest);
    f.documentListRequest = fileExists(exchange::DocumentListRequest);
    return f;
}

QStringList FlagFiles::Names() const
{
    namespace ex = exchange;
    QStringList names;
    // Each pair holds a reference to the exchange constant, so the names come out exactly as
    // defined; the array order fixes the order of the result.
    const std::pair<bool, const QString &> files[] = {
        {update, ex::UpdateFlag},           {receipts, ex::ReceiptsFlag},
        {stock, ex::StockFlag},             {documents, ex::DocumentsFlag},
        {mail, ex::MailFlag},               {reportsRequest, ex::ReportsRequest},
        {stockRequest, ex::StockRequest},   {documentsRequest, ex::DocumentsRequest},
        {documentListRequest, ex::DocumentListRequest}};
    for (const auto &[exists, name] : files)
        if (exists)
            names.append(name);
    return names;
}

namespace {

// The three word forms, chosen by the count exactly as the hint table gives them:
// 1 or 21, then 2, 3 or 4, then every other count (22 included).
QString formFor(int n, const QString &one, const QString &few, const QString &many)
{
    // For example, 1 and 21 give the singular form; 2, 3 and 4 give the few form; 0, 5, 11, 12 and
    // 22 fall through to many.
    if (n == 1 || n == 21)
        return one;
    if (n >= 2 && n <= 4)
        return few;
    return many;
}

Hint red(int row, const QString &text, TimerAction action)
{
    return Hint{row, text, HintColour::Red, HintCursor::Arrow, action};
}

} // namespace

QString UnreadForm(int n)
{
    // The last letter before the full stop in the first form is the Latin "e".
    return formFor(n, QStringLiteral(" непрочитанное сообщени") + QLatin1String("e."),
                   QStringLiteral(" непрочитанных сообщения."), QStringLiteral(" непрочитанных сообщений."));
}

QString UnsentForm(int n)
{
    return formFor(n, QStringLiteral(" неотправленное сообщени") + QLatin1String("e."),
                   QStringLiteral(" неотправленных сообщения."), QStringLiteral(" неотправленных сообщений."));
}

Hint PollerHint(const FlagFiles &flags, bool connected, const Counter &countUnread,
                const Counter &countUnsent)
{
    // The flags are checked in the fixed order update, receipts, stock, documents, mail, and the
    // first one present decides. For the first four, connected gives the odd row with
    // SuspendAutoDisconnect, and not connected gives the even row with RequestAutoConnect.
    constexpr auto stay = TimerAction::SuspendAutoDisconnect;
    constexpr auto go = TimerAction::RequestAutoConnect;
    if (flags.update)
        return connected ? red(1, QStringLiteral("Не отключайтесь от интернета 20 минут! Скачивается обновление!"), stay)
                         : red(2, QStringLiteral("Подключитесь к Интернету на 20 минут! Имеются обновления!"), go);
    if (flags.receipts)
        return connected
                   ? red(3, QStringLiteral("Не отключайтесь от интернета! Скачиваются поступления!"), stay)
                   : red(4, QStringLiteral("Закачка поступлений не завершена. Подключитесь к интернету на 20 минут!"), go);
    if (flags.stock)
        return connected
                   ? red(5, QStringLiteral("Не отключайтесь от интернета! Скачиваются остатки для ревизии!"), stay)
                   : red(6, QStringLiteral("Закачка остатков не завершена. Подключитесь к интернету на 20 минут!"), go);
    if (flags.documents)
        return connected
                   ? red(7, QStringLiteral("Не отключайтесь от интернета! Скачиваются документы для ревизии!"), stay)
                   : red(8, QStringLiteral("Закачка документов не завершена. Подключитесь к интернету на 20 минут!"), go);
    // The mail flag gives row 9 whether connected or not.
    if (flags.mail)
        return red(9, QStringLiteral("Не отключайтесь от интернета! Закачиваются почтовые сообщения!"), stay);

    // countUnread runs only when no flag file applied, and an empty counter counts 0. For example,
    // 3 unread gives "У Вас имеется 3 непрочитанных сообщения." with the hand cursor and no timer
    // change.
    if (const int unread = countUnread ? countUnread() : 0; unread > 0)
        return Hint{10, MailHintPrefix + QString::number(unread) + UnreadForm(unread), HintColour::Red,
                    HintCursor::Hand, TimerAction::None};
    // Unsent mail is looked at only when nothing is unread, and its hint asks for an automatic
    // connection.
    if (const int unsent = countUnsent ? countUnsent() : 0; unsent > 0)
        return red(11, MailHintPrefix + QString::number(unsent) + UnsentForm(unsent), go);

    // When nothing applies, row 12 is shown in green with the action Idle.
    return Hint{12, NoHints, HintColour::Green, HintCursor::Arrow, TimerAction::Idle};
}

} // namespace xr::supervision
