/*
 * Implements the report-request decisions. Stamps from temp\dateflag.dt and from the clock are
 * parsed with the regional format and reread as UTC wall-clock times, then compared to the nearest
 * second against the twelve-hour limit. The file is decoded and encoded in code page 1251. The two
 * central-database requests are built on the first call as function-local statics and returned by
 * reference.
 */
#include "ReportRequest.h"

#include "CodePage.h"
#include "ExchangeContract.h"
#include "Regional.h"

#include <QDateTime>

namespace xr::requests {

namespace {
// A stamp as a wall-clock time: the same text gives the same instant whatever the
// daylight saving rules of the local zone say about it.
std::optional<QDateTime> wallClock(const QString &stamp)
{
    auto dt = platform::strToDateTime(stamp);
    if (!dt)
        return std::nullopt;
    // Keeping only the date and time fields and labelling them UTC removes any zone offset, so an
    // hour skipped or repeated by daylight saving does not change the difference.
    return QDateTime(dt->date(), dt->time(), Qt::UTC);
}
} // namespace

RequestStep TwelveHourRule(const QString &storedStamp, const QString &nowStamp)
{
    const auto stored = wallClock(storedStamp);
    const auto now = wallClock(nowStamp);
    if (!stored || !now)
        return RequestStep::Unreadable;
    const qint64 ms = qAbs(stored->msecsTo(*now));
    // Half-seconds round up: 43199500 ms gives 43200 s and already counts as Send, while 43199499
    // ms gives 43199 s and asks.
    const qint64 seconds = (ms + 500) / 1000;
    return seconds >= ResendAfterSeconds ? RequestStep::Send : RequestStep::Confirm;
}

QString FirstLine(const QByteArray &bytes)
{
    // Only the bytes before the first LF count; a file with no LF is taken whole, and a CR left
    // before the LF is dropped.
    qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        end = bytes.size();
    QByteArrayView line(bytes.constData(), end);
    if (line.endsWith('\r'))
        line.chop(1);
    return platform::decode(line, platform::CodePage::Win1251);
}

QByteArray StampFileContent(const QString &stamp)
{
    // If the stamp cannot be encoded in 1251, its Latin-1 bytes are written instead.
    return platform::encode(stamp, platform::CodePage::Win1251).value_or(stamp.toLatin1()) + "\r\n";
}

const CentralRequest &StockBalancesRequest()
{
    static const CentralRequest r{exchange::StockRequest,
                                  QStringLiteral("Запрос отправлен! Подключитесь к интернету для получения остатков."),
                                  QStringLiteral("Архив с остатками будет помещен в ") + exchange::StockArchiveFolder};
    return r;
}

const CentralRequest &DocumentsRequest()
{
    static const CentralRequest r{exchange::DocumentsRequest, DocumentsRequestSent,
                                  QStringLiteral("Документы будут помещены в ") + exchange::StockArchiveFolder};
    return r;
}

} // namespace xr::requests
