#pragma once
// Decisions of the request commands of the main window: the twelve-hour rule of the
// report request over temp\dateflag.dt, and the two requests to the central database.
#include "ExchangeContract.h"

#include <QByteArray>
#include <QString>

namespace xr::requests {

// ---- Report request (Button1, N10) -------------------------------------------------

// A new report request goes out without asking once this many seconds lie between the
// stored time and now, in either direction.
inline constexpr qint64 ResendAfterSeconds = 43200;

enum class RequestStep {
    Send,      // 12 hours or more: send without asking
    Confirm,   // less than 12 hours: ask in the confirmation window
    Unreadable // the stored text (or now) is not a date-time of the regional format
};

// The rule over the first line of temp\dateflag.dt and the current date-time stamp,
// both read with the regional settings. The two are compared as wall-clock times,
// to the nearest second.
RequestStep TwelveHourRule(const QString &storedStamp, const QString &nowStamp);

// The first line of dateflag.dt's bytes (code page 1251), without its line end.
QString FirstLine(const QByteArray &bytes);
// The file's content for a stamp: the stamp and CR LF, in code page 1251.
QByteArray StampFileContent(const QString &stamp);

// Shown when temp\dateflag.dt cannot be read or holds no date-time; the confirmation
// window then decides.
inline const QString StampUnreadable =
    QStringLiteral("Не удалось прочитать время последнего запроса отчета из файла ") + exchange::RequestDateFile +
    QStringLiteral(".");
inline const QString ReportRequestSent = QStringLiteral("Отправлен запрос на кассы. Ждите 5 минут...");
inline const QString RestartForNextRequest =
    QStringLiteral("Чтобы запросить следующий отчет, перезапустите программу.");
inline constexpr int SentNoticePointSize = 12;
inline constexpr int RestartNoticePointSize = 8;

// ---- Requests to the central database (N30, N31) ----------------------------------

struct CentralRequest {
    QString file;      // the empty request file, in the current folder
    QString sent;      // first message after the file was written
    QString whereTo;   // second message: where the archives arrive
};
const CentralRequest &StockBalancesRequest(); // N30
const CentralRequest &DocumentsRequest();     // N31

// After the documents request (N31) and after the list of documents (TForm16).
inline const QString DocumentsRequestSent =
    QStringLiteral("Запрос отправлен! Подключитесь к интернету для получения документов.");
// A request file that cannot be created.
inline const QString NoDiskAccess = QStringLiteral("Нет доступа к диску!");

} // namespace xr::requests
