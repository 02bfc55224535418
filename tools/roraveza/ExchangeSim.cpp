/*
 * Simulates a store's exchange module on a timer. start takes a lock in temp, reads config.ini,
 * creates missing DBF tables, resumes downloads whose flag files remain, and starts an FTP
 * responder and the tick timer. Each tick claims request files, counts active downloads down by
 * elapsed time (only while online), and finishes them into tables and archives. It then runs the
 * periodic mail, receipt, sending, register and update steps; each step's next due time is one
 * interval after success and one tick after failure. Every table step opens its table shared,
 * through SharedTable, for that step only.
 */
#include "ExchangeSim.h"
#include "Gvar.h"

#include "CodePage.h"
#include "DBF.h"
#include "ExchangeContract.h"
#include "FtpResponder.h"
#include "IniFile.h"
#include "Paths.h"
#include "Regional.h"
#include "StoreTables.h"
#include "TZipArchiver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLockFile>
#include <QMap>
#include <QSet>

#include <exception>

namespace {

// Name put on every log line this program writes.
const QString kProgram = QStringLiteral("roraveza.exe");

// Flag and request files, relative to the store folder.
const QString kReportRequest = QStringLiteral("loadtrz.pos");
const QString kReportRequestClaimed = QStringLiteral("temp/loadtrz.pos.work");
const QString kBalancesRequest = QStringLiteral("getinvent.f");
const QString kDocumentsRequest = QStringLiteral("getdoc.f");
const QString kDocumentList = xr::exchange::DocumentListRequest;
const QString kDocumentListClaimed = QStringLiteral("temp/getdoc.lst.work");
const QString kMailFlag = QStringLiteral("temp/getmail.txt");
// Each download flag exists from the start to the finish of its download, so one found at start-up
// means a download to resume.
const QString kReceiptFlag = QStringLiteral("temp/downloading.txt");
const QString kBalancesFlag = QStringLiteral("temp/downloading_inv.txt");
const QString kDocumentsFlag = QStringLiteral("temp/downloading_doc.txt");
const QString kUpdateFlag = QStringLiteral("update/go.txt");
// Mapped to a host folder by hostPath before archives are written there.
const QString kArchiveFolder = QStringLiteral("c:\\Инвентаризация_Бурмалька");

const char *const kSuppliers[] = {
    "ООО \"Молочный край\"", "АО \"Хлебозавод №3\"",       "ООО \"Бакалея-Опт\"", "ИП Соколов А.В.",
    "ООО \"Напитки Поволжья\"", "ООО \"Кондитерская фабрика\"", "ООО \"Хозтовары\"",
};

// Creates or truncates the file and writes content. Returns false when the file can't be opened or
// fewer bytes are written; the default empty content gives an empty file.
bool touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

// Gives an empty array when the text can't be encoded in code page 1251.
QByteArray cp1251(const QString &text)
{
    return xr::platform::encode(text, xr::platform::CodePage::Win1251).value_or(QByteArray());
}

// A table opened in shared mode for the length of one step; closed on every path.
class SharedTable {
public:
    explicit SharedTable(const QString &path)
    {
        t_.SetTableName(path);
        t_.SetExclusive(false);
        t_.Open();
    }
    ~SharedTable()
    {
        // An ED from Cancel or Close is swallowed here, because a destructor that throws while
        // another exception unwinds ends the program.
        try {
            // unwinding_ holds the count of exceptions in flight when the table was opened. A
            // larger count here means the step is being left by an exception.
            if (std::uncaught_exceptions() > unwinding_)
                t_.Cancel(); // a record whose filling failed is dropped, never added blank
            if (t_.Active())
                t_.Close();
        } catch (const ED &) {
        }
    }
    TDBF *operator->() { return &t_; }
    TDBF &operator*() { return t_; }

private:
    TDBF t_;
    int unwinding_ = std::uncaught_exceptions();
};

// The number at characters 5-8 of an identifier such as Z1000042; -1 when not digits.
int idNumber(const QString &id)
{
    // "Z1000042" gives 42 from "0042". Ids shorter than 8 characters give -1 without being read.
    const auto n = id.size() < 8 ? std::nullopt : DigitsValue(QStringView(id).mid(4, 4));
    return n ? int(*n) : -1;
}

// fourDigits(7) is "0007". Callers keep numbers in 1..9999, so four digits always suffice.
QString fourDigits(int n) { return QString::number(n).rightJustified(4, u'0'); }

// reportId(2, 43) is "Z2000043". The register sits at character 2, which handleReportRequest reads
// back, and the number at 5..8, which idNumber reads.
QString reportId(int reg, int n) { return QStringLiteral("Z%1%2").arg(reg).arg(QStringLiteral("00") + fourDigits(n)); }
// receiptId(121) is "PN000121".
QString receiptId(int n) { return QStringLiteral("PN00") + fourDigits(n); }

// Adds one posted report: id, date, sent flag "1" or "0", an amount of 15000.00..74999.99 and a
// count of 80..379.
void appendReport(TDBF &t, const QString &id, const QDate &date, bool sent, QRandomGenerator &rng)
{
    t.Append();
    t.SetFieldData(1, id);
    t.SetFieldData(2, sim::dbfDate(date));
    t.SetFieldData(3, sent ? QStringLiteral("1") : QStringLiteral("0"));
    t.SetFieldData(4, sim::dbfNumber(15000 + rng.bounded(60000) + rng.bounded(100) / 100.0, 2));
    t.SetFieldData(5, QString::number(80 + rng.bounded(300)));
    t.Post();
}

// states[k] goes to field 3 + k, which is register k + 1's state. Then come a random supplier and
// an amount of 5000.00..124999.99.
void appendReceipt(TDBF &t, const QString &id, const QDate &date, const QString states[4], QRandomGenerator &rng)
{
    t.Append();
    t.SetFieldData(1, id);
    t.SetFieldData(2, sim::dbfDate(date));
    for (int k = 0; k < 4; ++k)
        t.SetFieldData(3 + k, states[k]);
    t.SetFieldData(7, QString::fromUtf8(kSuppliers[rng.bounded(int(std::size(kSuppliers)))]));
    t.SetFieldData(8, sim::dbfNumber(5000 + rng.bounded(120000) + rng.bounded(100) / 100.0, 2));
    t.Post();
}

} // namespace

// Each generator gets its own seed offset, so drawing more values for one kind of data never
// shifts another's sequence.
ExchangeSim::ExchangeSim(const SimConfig &cfg, QObject *parent)
    : QObject(parent), cfg_(cfg), catalogueRng_(cfg.seed), mailRng_(cfg.seed + 1), receiptRng_(cfg.seed + 2),
      kassaRng_(cfg.seed + 3), reportRng_(cfg.seed + 4), archiveRng_(cfg.seed + 5)
{
    connect(&timer_, &QTimer::timeout, this, &ExchangeSim::tick);
}

ExchangeSim::~ExchangeSim() = default;

void ExchangeSim::log(const QString &text) const { standin::logLine(kProgram, text); }

// Fields keep Store's defaults unless config.ini sets them. A port outside 1..65535 keeps the
// default ftpPort. NPOS is clamped with a warning, so 6 becomes 4. A failed read keeps whatever
// was set before the ED.
ExchangeSim::Store ExchangeSim::readStore(const QString &iniHostPath, QStringList &warnings)
{
    Store s;
    try {
        const TIniFile ini(iniHostPath);
        const int port = ini.ReadInteger(QStringLiteral("FTP"), QStringLiteral("Port"), 21);
        if (port > 0 && port < 65536)
            s.ftpPort = quint16(port);
        else
            warnings << QStringLiteral("недопустимый порт FTP %1, беру 21").arg(port);
        s.ftpHost = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Host"), QString());
        s.ftpUser = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("User"), s.ftpUser);
        s.ftpPassword = ini.ReadString(QStringLiteral("FTP"), QStringLiteral("Password"), s.ftpPassword);
        s.name = ini.ReadString(QStringLiteral("Base"), QStringLiteral("Mag1_Name"), s.name);
        const int npos = ini.ReadInteger(QStringLiteral("POS"), QStringLiteral("NPOS"), 1);
        s.npos = qBound(0, npos, 4);
        if (s.npos != npos)
            warnings << QStringLiteral("NPOS=%1 вне 0..4, беру %2").arg(npos).arg(s.npos);
    } catch (const ED &e) {
        warnings << QStringLiteral("не могу прочитать config.ini: ") + e.Message();
    }
    return s;
}

bool ExchangeSim::start()
{
    // Relative paths: the folders are made in the current directory, which is the store folder.
    for (const char *dir : {"base", "temp", "update", "mail/download", "mail/upload"})
        QDir().mkpath(QString::fromLatin1(dir));

    lock_ = std::make_unique<QLockFile>(QStringLiteral("temp/roraveza.lock"));
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait, so a second copy in the same folder logs and quits at once.
    if (!lock_->tryLock(0)) {
        log(QStringLiteral("в этой папке уже работает модуль обмена, выхожу"));
        return false;
    }

    QStringList warnings;
    store_ = readStore(QDir::current().filePath(QStringLiteral("config.ini")), warnings);
    for (const QString &w : warnings)
        log(w);
    const QHostAddress host(store_.ftpHost);
    // The host is only checked and logged; it is not passed to the responder.
    if (!store_.ftpHost.isEmpty() && !host.isLoopback() && store_.ftpHost != QLatin1String("localhost"))
        log(QStringLiteral("FTP Host=%1 не локальный адрес; отвечаю только на 127.0.0.1").arg(store_.ftpHost));

    log(QStringLiteral("запущен: магазин \"%1\", касс %2, FTP-порт %3, seed %4")
            .arg(store_.name)
            .arg(store_.npos)
            .arg(store_.ftpPort)
            .arg(cfg_.seed));

    // While this is false, every tick retries ensureTables before doing anything else.
    tablesReady_ = ensureTables();
    resumeInterruptedTransfers();

    // The online state is passed as a callable, so the responder asks for it each time rather than
    // once.
    ftp_ = new FtpResponder(store_.ftpPort, store_.ftpUser, store_.ftpPassword, [] { return standin::isOnline(); },
                            [this](const QString &t) { log(t); }, this);
    ftp_->start();

    clock_.start();
    lastTickMs_ = 0;
    // Each periodic step first fires one interval after start.
    mailP_ = {cfg_.mailMs, cfg_.mailMs};
    receiptP_ = {cfg_.receiptMs, cfg_.receiptMs};
    sendP_ = {cfg_.sendMs, cfg_.sendMs};
    kassaP_ = {cfg_.kassaMs, cfg_.kassaMs};
    updateP_ = {cfg_.updateMs, cfg_.updateMs};
    // Kept so that tick logs only changes of the online state.
    lastOnline_ = standin::isOnline();
    log(lastOnline_ ? QStringLiteral("Интернет подключен") : QStringLiteral("Интернет не подключен"));
    timer_.start(cfg_.tickMs);
    return true;
}

bool ExchangeSim::ensureTables()
{
    bool ok = true;
    QString error;
    const QDate today = QDate::currentDate();
    // A table already on disk is never recreated or refilled. One failed creation makes the result
    // false, but the other tables are still tried.
    auto create = [&](const sim::TableDef &def, const std::function<void(TDBF &)> &fill) {
        if (QFile::exists(xr::platform::hostPath(def.path)))
            return;
        if (sim::createTable(def, fill, error)) {
            log(QStringLiteral("создана таблица ") + def.path);
        } else {
            log(QStringLiteral("не могу создать ") + def.path + QStringLiteral(": ") + error);
            ok = false;
        }
    };

    create(sim::uploadTable(), [&](TDBF &t) {
        if (!cfg_.history)
            return;
        // Reports 40..42 for each register, dated 3, 2 and 1 days back and already sent.
        for (int reg = 1; reg <= store_.npos; ++reg)
            for (int i = 0; i < 3; ++i)
                appendReport(t, reportId(reg, 40 + i), today.addDays(i - 3), true, reportRng_);
    });
    create(sim::downloadTable(), [&](TDBF &t) {
        if (!cfg_.history)
            return;
        for (int i = 0; i < 3; ++i) {
            QString states[4];
            for (int k = 0; k < 4; ++k)
                states[k] = k < store_.npos ? (receiptRng_.bounded(2) ? QStringLiteral("3") : QStringLiteral("2"))
                                            : QStringLiteral("0");
            // Receipts 120..122, dated 7, 5 and 3 days back.
            appendReceipt(t, receiptId(120 + i), today.addDays(2 * i - 7), states, receiptRng_);
        }
    });
    create(sim::catalogueTable(), [&](TDBF &t) {
        for (const sim::Goods &g : sim::makeCatalogue(cfg_.goods, catalogueRng_, today))
            sim::appendGoods(t, g);
    });
    create(sim::mailDownTable(), {});
    create(sim::mailUpTable(), {});
    return ok;
}

void ExchangeSim::resumeInterruptedTransfers()
{
    // A flag file left by an earlier run means that download never finished.
    if (QFile::exists(kMailFlag))
        startJob(mailJob_, kMailFlag, cfg_.transferMs, QStringLiteral("почта: продолжаю прерванную закачку"));
    if (QFile::exists(kReceiptFlag))
        startJob(receiptJob_, kReceiptFlag, cfg_.transferMs, QStringLiteral("поступления: продолжаю прерванную закачку"));
    if (QFile::exists(kBalancesFlag))
        startJob(invJob_, kBalancesFlag, cfg_.requestMs, QStringLiteral("остатки: продолжаю прерванную закачку"));
    if (QFile::exists(kDocumentsFlag))
        startJob(docJob_, kDocumentsFlag, cfg_.requestMs, QStringLiteral("документы: продолжаю прерванную закачку"));
    // Only the flag outlives a run, so the message of a resumed mail download is generated anew.
    if (mailJob_.active)
        pendingMail_ = sim::makeMessage(mailRng_, int(mailRng_.bounded(100)) < cfg_.xlsPercent, store_.name);
}

void ExchangeSim::startJob(Job &job, const QString &flag, int durationMs, const QString &what)
{
    job.active = true;
    job.remainingMs = durationMs;
    job.stage = 0;
    // On resume the flag already exists and is kept as it is.
    if (!QFile::exists(flag))
        touch(flag);
    log(what);
}

bool ExchangeSim::fire(Periodic &p, qint64 now)
{
    // An interval of 0 or less turns a step off for good.
    return p.intervalMs > 0 && now >= p.dueMs;
}

void ExchangeSim::tick()
{
    // Stop requests are checked first, so they end the program even while tables are missing.
    if (standin::stopSignalled() || standin::terminateRequested()) {
        timer_.stop();
        log(standin::stopSignalled() ? QStringLiteral("получен сигнал завершения, выхожу")
                                     : QStringLiteral("найден terminate.txt, выхожу"));
        QCoreApplication::quit();
        return;
    }
    const qint64 now = clock_.elapsed();
    // Time since the previous tick, so countdowns follow the clock even when ticks come late.
    const qint64 dt = now - lastTickMs_;
    lastTickMs_ = now;

    if (!tablesReady_) {
        tablesReady_ = ensureTables();
        if (!tablesReady_)
            return;
    }

    const bool online = standin::isOnline();
    if (online != lastOnline_) {
        log(online ? QStringLiteral("Интернет подключен") : QStringLiteral("Интернет отключен"));
        lastOnline_ = online;
    }

    // Register reports are taken even offline; the other requests wait for a connection.
    handleReportRequest();
    if (online) {
        claimRequest(kBalancesRequest, kBalancesFlag, invJob_, "остатки");
        claimRequest(kDocumentsRequest, kDocumentsFlag, docJob_, "документы");
        handleDocumentList();
        // Offline, active downloads pause: their remaining time is not reduced.
        for (Job *j : {&mailJob_, &receiptJob_, &invJob_, &docJob_})
            if (j->active)
                j->remainingMs -= dt;
    }
    // A finished download whose table step failed is retried on every tick. The
    // next message or receipt comes one interval after the last one has arrived.
    if (mailJob_.active && mailJob_.remainingMs <= 0 && finishMail()) {
        mailJob_.active = false;
        mailP_.dueMs = now + mailP_.intervalMs;
    }
    if (receiptJob_.active && receiptJob_.remainingMs <= 0 && finishReceipt()) {
        receiptJob_.active = false;
        receiptP_.dueMs = now + receiptP_.intervalMs;
    }
    // Archive downloads have no period; they start only from request files.
    if (invJob_.active && invJob_.remainingMs <= 0 && finishArchive(false))
        invJob_.active = false;
    if (docJob_.active && docJob_.remainingMs <= 0 && finishArchive(true))
        docJob_.active = false;

    if (!online)
        return;
    // A failed step is tried again one tick later instead of one interval later.
    const qint64 retry = cfg_.tickMs;
    // While a mail job runs, the step stays due but starts nothing. Its next due time is set only
    // when the job finishes.
    if (fire(mailP_, now) && !mailJob_.active) {
        pendingMail_ = sim::makeMessage(mailRng_, int(mailRng_.bounded(100)) < cfg_.xlsPercent, store_.name);
        startJob(mailJob_, kMailFlag, cfg_.transferMs,
                 QStringLiteral("почта: начата закачка сообщения \"%1\"").arg(pendingMail_.subject));
    }
    if (fire(receiptP_, now) && !receiptJob_.active) {
        startJob(receiptJob_, kReceiptFlag, cfg_.transferMs, QStringLiteral("поступления: начата закачка"));
    }
    if (fire(sendP_, now)) {
        const bool reports = sendReports();
        const bool mail = sendQueuedMail();
        // Both must succeed to wait a full interval. With sendMs 10000 and tickMs 500, a failure
        // is retried 500 ms later.
        sendP_.dueMs = now + (reports && mail ? sendP_.intervalMs : retry);
    }
    if (fire(kassaP_, now))
        kassaP_.dueMs = now + (loadReceiptIntoRegister() ? kassaP_.intervalMs : retry);
    if (fire(updateP_, now))
        updateP_.dueMs = now + (announceUpdate() ? updateP_.intervalMs : retry);
}

void ExchangeSim::handleReportRequest()
{
    if (QFile::exists(kReportRequest)) {
        // Claim the request first, so a new one the console writes meanwhile is kept.
        QFile::remove(kReportRequestClaimed);
        // QFile::rename does not overwrite, so a claim left by a failed earlier step is removed
        // first and the new request takes its place.
        if (!QFile::rename(kReportRequest, kReportRequestClaimed)) {
            log(QStringLiteral("не могу забрать loadtrz.pos"));
            return;
        }
        log(QStringLiteral("получен запрос отчётов с касс (loadtrz.pos)"));
    }
    // A claim left by a failed write is retried on each tick, even without a new request.
    if (!QFile::exists(kReportRequestClaimed))
        return;
    QStringList added;
    try {
        SharedTable t(sim::uploadTable().path);
        // Indexed by register 1..4; index 0 is unused.
        int last[5] = {0, 0, 0, 0, 0};
        const int n = t->RecordCount();
        for (int i = 1; i <= n; ++i) {
            t->GoToRecord(i);
            const QString id = t->GetFieldData(1);
            // The register is the digit at character 2, so "Z1000042" gives 1. Anything outside
            // 1..4 is ignored.
            const int reg = id.size() >= 2 ? id[1].digitValue() : -1;
            if (reg >= 1 && reg <= 4)
                last[reg] = qMax(last[reg], idNumber(id));
        }
        const QDate today = QDate::currentDate();
        for (int reg = 1; reg <= store_.npos; ++reg) {
            // One above the register's highest number, wrapping: 42 gives 43 and 9999 gives 1. A
            // register without reports starts at 1.
            const QString id = reportId(reg, last[reg] % 9999 + 1);
            appendReport(*t, id, today, false, reportRng_);
            added << id;
        }
    } catch (const ED &e) {
        log(QStringLiteral("отчёты: не могу записать base\\upload.dbf (%1), повторю позже").arg(e.Message()));
        // The claim stays on disk, so the whole request is retried.
        return;
    }
    QFile::remove(kReportRequestClaimed);
    log(added.isEmpty() ? QStringLiteral("отчёты: касс нет (NPOS=0), отчётов не добавлено")
                        : QStringLiteral("отчёты с касс получены: ") + added.join(QStringLiteral(", ")));
}

void ExchangeSim::claimRequest(const QString &request, const QString &flag, Job &job, const char *what)
{
    // A request arriving while its job runs stays on disk until the job ends.
    if (!QFile::exists(request) || job.active)
        return;
    const QString name = QString::fromUtf8(what);
    startJob(job, flag, cfg_.requestMs, name + QStringLiteral(": получен запрос ") + request + QStringLiteral(", начата закачка"));
    QFile::remove(request);
}

// getdoc.lst: one "<number>;<type>;<dd.MM.yyyy>" line per document, code page 1251.
// Taken away first (a list the console writes meanwhile is kept for the next tick),
// then every requested document is logged.
void ExchangeSim::handleDocumentList()
{
    if (QFile::exists(kDocumentList)) {
        QFile::remove(kDocumentListClaimed);
        if (!QFile::rename(kDocumentList, kDocumentListClaimed)) {
            log(QStringLiteral("не могу забрать getdoc.lst"));
            return;
        }
    }
    QFile claimed(kDocumentListClaimed);
    if (!claimed.exists())
        return;
    if (!claimed.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("не могу прочитать getdoc.lst, повторю позже"));
        return;
    }
    const QString text = xr::platform::decode(claimed.readAll(), xr::platform::CodePage::Win1251);
    claimed.close();
    int count = 0;
    // Splitting on LF and dropping a trailing CR reads both LF and CRLF lists.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(';'));
        // A line needs exactly three fields, a non-empty number and a date in dd.MM.yyyy. Other
        // lines are logged and skipped, and not counted.
        if (f.size() != 3 || f[0].isEmpty() || !QDate::fromString(f[2], QStringLiteral("dd.MM.yyyy")).isValid()) {
            log(QStringLiteral("документы по списку: непонятная строка \"%1\"").arg(line));
            continue;
        }
        log(QStringLiteral("документы по списку: запрошен %1 № %2 от %3").arg(f[1], f[0], f[2]));
        ++count;
    }
    // The list is removed even when some lines were bad; only a failed open keeps it for the next
    // tick.
    claimed.remove();
    log(QStringLiteral("документы по списку getdoc.lst: запрошено %1").arg(count));
}

bool ExchangeSim::finishMail()
{
    // A package written on an earlier try stays in pendingPackage_, so a failed table append never
    // builds or numbers it again.
    if (pendingPackage_.isEmpty()) {
        // Next package number: one above every number in the table and the folder.
        int maxNo = 0;
        try {
            SharedTable t(sim::mailDownTable().path);
            const int n = t->RecordCount();
            for (int i = 1; i <= n; ++i) {
                t->GoToRecord(i);
                maxNo = qMax(maxNo, sim::packageNumber(t->GetFieldData(1)));
            }
        } catch (const ED &e) {
            log(QStringLiteral("почта: не могу прочитать base\\mail_down.dbf (%1), повторю позже").arg(e.Message()));
            return false;
        }
        // The folder counts too, so a package without a table record still blocks its number.
        for (const QString &f : QDir(QStringLiteral("mail/download")).entryList({QStringLiteral("messg*.zip")}, QDir::Files))
            maxNo = qMax(maxNo, sim::packageNumber(f));
        // 99999 wraps to 1, and the loop then skips numbers whose file already exists.
        int no = maxNo % 99999 + 1;
        while (QFile::exists(QStringLiteral("mail/download/") + sim::packageName(no)))
            no = no % 99999 + 1;
        const QString name = sim::packageName(no);
        try {
            TZipArchiver z;
            z.SetFileName(QStringLiteral("mail\\download\\") + name);
            z.OpenArchive(TZipArchiver::TOpenMode::Create);
            z.AddData(QStringLiteral("them.txt"), sim::themTxt(pendingMail_.subject));
            z.AddData(QStringLiteral("text.rtf"), sim::rtfDocument(pendingMail_.paragraphs));
            if (!pendingMail_.attachment.isEmpty())
                z.AddData(QStringLiteral("include.xls"), sim::attachmentData(pendingMail_.attachment));
            z.CloseArchive();
        } catch (const EZipError &e) {
            log(QStringLiteral("почта: не могу записать пакет: ") + e.Message());
            return false;
        }
        pendingPackage_ = name;
    }
    try {
        SharedTable t(sim::mailDownTable().path);
        t->Append();
        t->SetFieldData(1, pendingPackage_);
        t->SetFieldData(2, xr::platform::dateTimeToStr(QDateTime::currentDateTime()));
        t->SetFieldData(3, pendingMail_.subject);
        // Field 4 is "0" for a new message, and field 5 is "1" only when there is an attachment.
        t->SetFieldData(4, QStringLiteral("0"));
        t->SetFieldData(5, pendingMail_.attachment.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        t->Post();
    } catch (const ED &e) {
        log(QStringLiteral("почта: не могу записать base\\mail_down.dbf (%1), повторю позже").arg(e.Message()));
        return false;
    }
    QFile::remove(kMailFlag);
    log(QStringLiteral("почта: получено сообщение %1 \"%2\"%3")
            .arg(pendingPackage_, pendingMail_.subject,
                 pendingMail_.attachment.isEmpty() ? QString() : QStringLiteral(" с вложением include.xls")));
    // Cleared only after the record is posted, so the next message gets a new package.
    pendingPackage_.clear();
    return true;
}

bool ExchangeSim::finishReceipt()
{
    QString id;
    try {
        SharedTable t(sim::downloadTable().path);
        // Unreadable ids give -1 and never raise the maximum, so an empty table starts at 1.
        int last = 0;
        const int n = t->RecordCount();
        for (int i = 1; i <= n; ++i) {
            t->GoToRecord(i);
            last = qMax(last, idNumber(t->GetFieldData(1)));
        }
        id = receiptId(last % 9999 + 1);
        // "0" in all four registers: the receipt waits to be loaded by every register.
        const QString states[4] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        appendReceipt(*t, id, QDate::currentDate(), states, receiptRng_);
    } catch (const ED &e) {
        log(QStringLiteral("поступления: не могу записать base\\download.dbf (%1), повторю позже").arg(e.Message()));
        return false;
    }
    QFile::remove(kReceiptFlag);
    log(QStringLiteral("поступления: получено поступление ") + id);
    return true;
}

bool ExchangeSim::finishArchive(bool documents)
{
    struct Item {
        QString code, name, unit, price;
    };
    QVector<Item> goods;
    try {
        SharedTable t(sim::catalogueTable().path);
        const int n = t->RecordCount();
        for (int i = 1; i <= n; ++i) {
            t->GoToRecord(i);
            // Taken in this order: code, name, field 5 as the unit and field 3 as the price.
            goods.append({t->GetFieldData(1), t->GetFieldData(2), t->GetFieldData(5), t->GetFieldData(3)});
        }
    } catch (const ED &e) {
        log(QStringLiteral("не могу прочитать base\\database.dbf (%1), повторю позже").arg(e.Message()));
        return false;
    }

    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString title = now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    QVector<QPair<QString, QByteArray>> entries;
    if (!documents) {
        QString text = QStringLiteral("Остатки товаров на %1, %2\r\nКод;Наименование;Ед.;Количество;Цена\r\n").arg(title, store_.name);
        for (const Item &g : goods)
            text += QStringLiteral("%1;%2;%3;%4;%5\r\n").arg(g.code, g.name, g.unit).arg(archiveRng_.bounded(120)).arg(g.price);
        entries.append({QStringLiteral("ostatki.txt"), cp1251(text)});
    } else {
        const char *const types[] = {"ПеремещениеТоваров", "ВводИзлишковТоваров"};
        for (int d = 0; d < 2; ++d) {
            // Two documents, each numbered 100..999, with up to five goods drawn with repeats. An
            // empty catalogue gives documents with only the header lines.
            const int number = 100 + archiveRng_.bounded(900);
            QString text = QStringLiteral("%1 № %2 от %3\r\nКод;Наименование;Ед.;Количество;Цена\r\n")
                               .arg(QString::fromUtf8(types[d]))
                               .arg(number)
                               .arg(now.toString(QStringLiteral("dd.MM.yyyy")));
            for (int i = 0; i < 5 && !goods.isEmpty(); ++i) {
                const Item &g = goods[archiveRng_.bounded(goods.size())];
                text += QStringLiteral("%1;%2;%3;%4;%5\r\n").arg(g.code, g.name, g.unit).arg(1 + archiveRng_.bounded(20)).arg(g.price);
            }
            entries.append({QStringLiteral("doc_%1.txt").arg(number), cp1251(text)});
        }
    }

    const QString folder = xr::platform::hostPath(kArchiveFolder);
    QDir().mkpath(folder);
    const QString base = (documents ? QStringLiteral("docs_") : QStringLiteral("ostatki_")) + stamp;
    QString name = base + QStringLiteral(".zip");
    // A name already taken gets a suffix: base.zip, then base_2.zip, base_3.zip and so on.
    for (int i = 2; QFile::exists(QDir(folder).filePath(name)); ++i)
        name = base + QStringLiteral("_%1.zip").arg(i);
    try {
        TZipArchiver z;
        z.SetFileName(QDir(folder).filePath(name));
        z.OpenArchive(TZipArchiver::TOpenMode::Create);
        for (const auto &[entry, data] : entries)
            z.AddData(entry, data);
        z.CloseArchive();
    } catch (const EZipError &e) {
        log(QStringLiteral("не могу записать архив: ") + e.Message());
        return false;
    }
    // The flag is removed only after the archive is written, so a failed write leaves the download
    // to be retried.
    QFile::remove(documents ? kDocumentsFlag : kBalancesFlag);
    log((documents ? QStringLiteral("документы получены: ") : QStringLiteral("остатки получены: ")) + kArchiveFolder +
        QLatin1Char('\\') + name);
    return true;
}

bool ExchangeSim::sendReports()
{
    QStringList sent;
    try {
        SharedTable t(sim::uploadTable().path);
        const int n = t->RecordCount();
        for (int i = 1; i <= n; ++i) {
            t->GoToRecord(i);
            // Any status other than "1", whether "0" or empty, counts as unsent.
            if (t->GetFieldData(3) == QLatin1String("1"))
                continue;
            t->SetFieldData(3, QStringLiteral("1"));
            // Each record is posted as it is marked, so an ED midway leaves the earlier ones
            // marked.
            t->Post();
            sent << t->GetFieldData(1);
        }
    } catch (const ED &e) {
        log(QStringLiteral("отчёты: не могу записать base\\upload.dbf (%1), повторю позже").arg(e.Message()));
        return false;
    }
    if (!sent.isEmpty())
        log(QStringLiteral("отчёты отправлены в центральную базу: ") + sent.join(QStringLiteral(", ")));
    // Also true when nothing was unsent.
    return true;
}

bool ExchangeSim::sendQueuedMail()
{
    QDir upload(QStringLiteral("mail/upload"));
    QStringList queued;
    // Only zip names that packageNumber accepts are sent, in name order; other files are never
    // touched.
    for (const QString &f : upload.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name))
        if (sim::packageNumber(f) >= 0)
            queued << f;
    if (queued.isEmpty())
        return true;

    QStringList toDelete;
    try {
        SharedTable t(sim::mailUpTable().path);
        // A package name can have several unsent records, and all of them get marked.
        QMap<QString, QVector<int>> unsent;
        QSet<QString> known;
        const int n = t->RecordCount();
        for (int i = 1; i <= n; ++i) {
            t->GoToRecord(i);
            const QString name = t->GetFieldData(1);
            known.insert(name);
            if (t->GetFieldData(3) == QLatin1String("0"))
                unsent[name].append(i);
        }
        for (const QString &f : queued) {
            if (!known.contains(f)) {
                // The console copies the package before it appends the record: wait.
                if (!waitingForRecord_.contains(f)) {
                    // Logged once per package, not on every step.
                    waitingForRecord_ << f;
                    log(QStringLiteral("почта: пакет %1 без записи в base\\mail_up.dbf, жду").arg(f));
                }
                continue;
            }
            waitingForRecord_.removeAll(f);
            if (!unsent.contains(f)) { // already marked as sent by an earlier step
                toDelete << f;
                continue;
            }
            QString subject;
            try {
                TZipArchiver z;
                z.SetFileName(QStringLiteral("mail\\upload\\") + f);
                z.OpenArchive(TZipArchiver::TOpenMode::Read);
                // A package that can't be read or lacks text.rtf stays queued and unmarked. It is
                // logged once and checked again every step, without making the step fail.
                if (!z.EntryNames().contains(QStringLiteral("text.rtf")))
                    throw EZipError(QStringLiteral("в пакете нет text.rtf"));
                z.CloseArchive();
            } catch (const EZipError &e) {
                if (!damagedQueued_.contains(f)) {
                    damagedQueued_ << f;
                    log(QStringLiteral("почта: пакет %1 повреждён, не отправляю (%2)").arg(f, e.Message()));
                }
                continue;
            }
            for (int rec : unsent.value(f)) {
                t->GoToRecord(rec);
                t->SetFieldData(3, QStringLiteral("1"));
                t->Post();
                // The subject logged is that of the last record marked.
                subject = t->GetFieldData(4);
            }
            log(QStringLiteral("почта: отправлено сообщение %1 \"%2\"").arg(f, subject));
            toDelete << f;
        }
    } catch (const ED &e) {
        log(QStringLiteral("почта: не могу записать base\\mail_up.dbf (%1), повторю позже").arg(e.Message()));
        return false;
    }
    // Packages are deleted after the table is closed. A failed delete is only logged; since its
    // records are now marked, the next step deletes it.
    for (const QString &f : toDelete)
        if (!upload.remove(f))
            log(QStringLiteral("почта: не могу удалить mail\\upload\\") + f);
    return true;
}

bool ExchangeSim::loadReceiptIntoRegister()
{
    try {
        SharedTable t(sim::downloadTable().path);
        // Every (record, register) pair not yet in state "2" or "3", for registers 1..NPOS only.
        QVector<QPair<int, int>> waiting; // (record, register)
        const int n = t->RecordCount();
        for (int i = 1; i <= n; ++i) {
            t->GoToRecord(i);
            for (int reg = 1; reg <= store_.npos; ++reg) {
                // Register k's state is field 2 + k, so register 1 reads field 3.
                const QString v = t->GetFieldData(2 + reg);
                if (v != QLatin1String("2") && v != QLatin1String("3"))
                    waiting.append({i, reg});
            }
        }
        if (waiting.isEmpty())
            return true;
        // Each step picks one pair at random and sets it to "2" or "3".
        const auto [rec, reg] = waiting[kassaRng_.bounded(waiting.size())];
        const QString state = kassaRng_.bounded(2) ? QStringLiteral("3") : QStringLiteral("2");
        t->GoToRecord(rec);
        t->SetFieldData(2 + reg, state);
        t->Post();
        log(QStringLiteral("касса %1 загрузила поступление %2 (состояние %3)").arg(reg).arg(t->GetFieldData(1), state));
    } catch (const ED &e) {
        log(QStringLiteral("поступления: не могу записать base\\download.dbf (%1), повторю позже").arg(e.Message()));
        return false;
    }
    return true;
}

bool ExchangeSim::announceUpdate()
{
    // An update already announced is left as it is; the file is written only when missing.
    if (QFile::exists(kUpdateFlag))
        return true;
    if (!touch(kUpdateFlag, QByteArrayLiteral("1.0.0.2\r\n"))) {
        log(QStringLiteral("не могу создать update\\go.txt"));
        return false;
    }
    log(QStringLiteral("доступно обновление: создан update\\go.txt"));
    return true;
}
