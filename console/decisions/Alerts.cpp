#include "Alerts.h"

#include "PlainText.h"
#include "Regional.h"

namespace xr::alerts {

namespace {
const QString kNotAnswering = QStringLiteral(" НЕ ДОСТУПНА");

QString registerName(const TSettings &s, int n, int i)
{
    const TMagazin &mag = s.Mag[size_t(n)];
    return services::OneLine(mag.Name) + QStringLiteral(" касса POS") + QString::number(i) + QStringLiteral(" (") +
           services::OneLine(mag.PosDir[size_t(i)]) + QLatin1Char(')');
}

Alert make(Kind kind, int store, int reg, const QString &summary, const QString &body, Target target = Target::MainWindow)
{
    Alert a;
    a.kind = kind;
    a.store = store;
    a.reg = reg;
    a.summary = services::OneLine(summary);
    a.body = Body(body);
    a.target = target;
    return a;
}
} // namespace

QString Body(const QString &text) { return services::EscapedBody(text, kBodyLimit); }

QDate TableDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(t, QStringLiteral("dd.MM.yy"));
        if (d.isValid())
            d = d.addYears(100); // read as 19yy; the store's dates are of this century
    }
    return d;
}

int WaitingOverADay(const QList<QDate> &unsentDates, const QDateTime &now)
{
    int n = 0;
    for (const QDate &d : unsentDates)
        if (d.isValid() && d.addDays(2) <= now.date())
            ++n;
    return n;
}

bool AlertRules::step(Episode &e, bool holds, bool due, const QDateTime &now)
{
    if (!holds) {
        const QDateTime last = e.lastSent;
        e = Episode{};
        e.lastSent = last;
        return false;
    }
    if (!e.active) {
        e.active = true;
        e.since = now;
        e.known = !Started(); // there before the first pass ended: nobody's news
    }
    if (e.known || !due)
        return false;
    if (e.lastSent.isValid() && e.lastSent.secsTo(now) < kMinGapSeconds)
        return false; // held back; shown later if it still holds
    e.known = e.notified = true;
    e.lastSent = now;
    return true;
}

QList<Alert> AlertRules::OnPass(const TSettings &settings, const TPosStatusTexts &texts, const QDateTime &now)
{
    ++passes_;
    QList<Alert> out;
    for (int n = 1; n <= kMonitorStores; ++n) {
        const TMagazin &mag = settings.Mag[size_t(n)];
        for (int i = 1; i <= kMonitorRegisters; ++i) {
            const QString &text = texts[size_t(n)][size_t(i)];
            if (mag.PosDir[size_t(i)].isEmpty() || mag.FtpDir.isEmpty() || text.isEmpty())
                continue; // never pinged: nothing to tell
            Register &r = registers_[n * 10 + i];
            const bool answered = !text.endsWith(kNotAnswering);
            const QString number = QString::number(i);
            if (answered) {
                const bool wasShown = r.down.notified;
                const QDateTime since = r.firstFailed;
                r.answered = true;
                r.failed = 0;
                step(r.down, false, false, now);
                if (wasShown) {
                    Alert back = make(Kind::RegisterBack, n, i, QStringLiteral("Касса ") + number + QStringLiteral(" снова на связи"),
                                      registerName(settings, n, i) + QStringLiteral(" снова отвечает; не отвечала с ") +
                                          platform::dateTimeToStr(since) + QStringLiteral(" до ") +
                                          platform::timeToStr(now.time()));
                    back.replacesDown = true;
                    out.append(back);
                }
                continue;
            }
            if (r.failed++ == 0)
                r.firstFailed = now;
            if (step(r.down, r.answered, r.failed >= kFailedPasses, now))
                out.append(make(Kind::RegisterDown, n, i, QStringLiteral("Касса ") + number + QStringLiteral(" не отвечает"),
                                registerName(settings, n, i) + QStringLiteral(" не отвечает с ") +
                                    platform::dateTimeToStr(r.firstFailed)));
        }
    }
    return out;
}

QList<Alert> AlertRules::OnModules(bool exchangeRunning, bool updaterRunning, const QDateTime &now)
{
    QList<Alert> out;
    const bool running[3] = {true, exchangeRunning, updaterRunning};
    for (int m = 1; m <= 2; ++m) {
        moduleMissing_[m] = running[m] ? 0 : moduleMissing_[m] + 1;
        if (!step(module_[m], moduleMissing_[m] > 0, moduleMissing_[m] >= kModuleTicks, now))
            continue;
        if (m == 1)
            out.append(make(Kind::ModuleDown, m, 0, QStringLiteral("Модуль обмена не работает"),
                            QStringLiteral("Модуль обмена ВЫКЛЮЧЕН! Запустить ") + exchange::ExchangeProgram +
                                QStringLiteral(" не удается с ") + platform::timeToStr(module_[m].since.time()) +
                                QStringLiteral(": отчеты, поступления и почта не передаются.")));
        else
            out.append(make(Kind::ModuleDown, m, 0, QStringLiteral("Модуль обновлений не работает"),
                            QStringLiteral("Модуль обновлений ВЫКЛЮЧЕН. Запустить ") + exchange::UpdaterProgram +
                                QStringLiteral(" не удается с ") + platform::timeToStr(module_[m].since.time()) +
                                QLatin1Char('.')));
    }
    return out;
}

QList<Alert> AlertRules::OnUnread(int unread, const QString &newestSubject, const QDateTime &now)
{
    if (!Started() || mailBase_ < 0 || unread < mailBase_) {
        mailBase_ = unread; // what was there at start, or what is left after reading
        return {};
    }
    if (unread == mailBase_ || (mailSent_.isValid() && mailSent_.secsTo(now) < kMinGapSeconds))
        return {}; // nothing new, or held back until the 10 minutes are over
    const int added = unread - mailBase_;
    mailBase_ = unread;
    mailSent_ = now;
    const QString subject = services::OneLine(newestSubject).trimmed();
    const QString body = added == 1 && !subject.isEmpty()
                             ? subject
                             : QStringLiteral("Новых сообщений: ") + QString::number(added);
    return {make(Kind::NewMail, 0, 0, QStringLiteral("Новое сообщение"), body, Target::Mailbox)};
}

QList<Alert> AlertRules::OnReports(int waitingOverADay, bool connected, const QDateTime &now)
{
    const bool holds = waitingOverADay > 0 && !connected;
    if (!step(reports_, holds, holds, now))
        return {};
    return {make(Kind::ReportsWaiting, 0, 0, QStringLiteral("Отчеты не отправлены"),
                 QStringLiteral("Отчетов, ожидающих отправки больше суток: ") + QString::number(waitingOverADay) +
                     QStringLiteral(". Интернет НЕ ПОДКЛЮЧЕН: подключитесь к Интернету."))};
}

TrayState Tray(const QStringList &systemLines, const QStringList &registerLines)
{
    QStringList problems;
    for (const QString &line : systemLines)
        if (line.contains(QStringLiteral("НЕ ПОДКЛЮЧЕН")) || line.contains(QStringLiteral("ВЫКЛЮЧЕН")))
            problems.append(line);
    for (const QString &line : registerLines)
        if (line.contains(QStringLiteral("НЕ ДОСТУПНА")))
            problems.append(line);
    TrayState state;
    state.ok = problems.isEmpty();
    QStringList tip{QStringLiteral("XR Report Interface")};
    if (problems.isEmpty())
        tip.append(QStringLiteral("Все работает."));
    for (int k = 0; k < problems.size() && k < kTrayProblems; ++k)
        tip.append(services::OneLine(problems[k]));
    if (problems.size() > kTrayProblems)
        tip.append(QStringLiteral("и еще ") + QString::number(problems.size() - kTrayProblems));
    state.toolTip = tip.join(QLatin1Char('\n'));
    return state;
}

} // namespace xr::alerts
