/*
 * Reads the register count from config.ini, builds the request file's CR LF lines in code page
 * 1251, and sends that file to the chosen registers through a writer function. SendUnloadRequest
 * decides the order and when to stop, UnloadFileWriter does the real writes, and MissedMessage
 * turns the outcome into the user's message. Because the writer is a parameter, the choice of
 * registers can run without touching the disk.
 */
#include "UnloadRequest.h"

#include "CodePage.h"
#include "DBF.h"
#include "ExchangeContract.h"
#include "Gvar.h"
#include "IniFile.h"
#include "Paths.h"
#include "RegisterFiles.h"
#include "Regional.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace xr::registers {

int ReadNpos()
{
    try {
        const TIniFile ini(Settings().ProgramFolder + QStringLiteral("config.ini"));
        // The default 1 covers a missing key, and std::min caps the count but keeps zero or
        // negative values, so an NPOS of 0 makes "На ВСЕ" choose nobody.
        return std::min(ini.ReadInteger(QStringLiteral("POS"), QStringLiteral("NPOS"), 1), exchange::MaxRegisters);
    } catch (const ED &) {
        return 1;
    }
}

namespace {
QByteArray lines(const QStringList &l)
{
    QByteArray out;
    for (const QString &line : l)
        out += platform::encode(line, platform::CodePage::Win1251).value_or(line.toLatin1()) + "\r\n";
    return out;
}
} // namespace

QByteArray PeriodRequestText(const QDate &first, const QDate &last)
{
    return lines({QStringLiteral("<d>"), platform::dateToStr(first) + QLatin1Char(';') + platform::dateToStr(last)});
}

QByteArray FullUnloadRequestText() { return lines({QStringLiteral("<all>")}); }

QString UnloadRequestPath(int n)
{
    return exchange::RegisterRequestFolder(n) + QLatin1Char('\\') + exchange::UnloadRequestFile;
}

UnloadOutcome SendUnloadRequest(bool all, int npos, const std::array<bool, 4> &checked, const RequestWriter &write)
{
    UnloadOutcome out;
    QList<int> chosen;
    if (all) {
        for (int n = 1; n <= std::min(npos, exchange::MaxRegisters); ++n)
            chosen << n;
    } else {
        for (int n = 1; n <= 4; ++n)
            if (checked[size_t(n - 1)])
                chosen << n;
    }
    bool stopped = false;
    for (int n : chosen) {
        if (stopped) {
            out.missed << n;
            continue;
        }
        QString error;
        if (write(n, error)) {
            out.written << n;
            continue;
        }
        out.missed << n;
        if (out.firstError.isEmpty())
            out.firstError = error;
        // Only "На ВСЕ" stops at a failure. For example, with registers 1..3 and register 2
        // failing, "На ВСЕ" gives written {1} and missed {2, 3}, while checked boxes give written
        // {1, 3} and missed {2}.
        stopped = all;
    }
    // "На ВСЕ" disables the button even when nothing was written; otherwise a checked register is needed.
    out.disableButton = all || !chosen.isEmpty();
    return out;
}

RequestWriter UnloadFileWriter(const QByteArray &content)
{
    return [content](int n, QString &error) {
        const QString path = UnloadRequestPath(n);
        QFile f(platform::hostPath(path));
        // A failed open, a short write or a failed flush all count as failure, and FileProblem
        // then names a missing folder instead of the system reason.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !f.flush()) {
            error = path + QStringLiteral(": ") + FileProblem(f);
            return false;
        }
        f.close();
        return true;
    };
}

QString MissedMessage(const UnloadOutcome &outcome)
{
    QStringList regs;
    for (int n : outcome.missed)
        regs << QStringLiteral("№%1").arg(n);
    return QStringLiteral("Запрос не отправлен на кассы ") + regs.join(QStringLiteral(", ")) + QStringLiteral(".\n") +
           QStringLiteral("Не могу записать файл ") + outcome.firstError;
}

} // namespace xr::registers
