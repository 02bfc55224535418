#pragma once
// The simulated exchange module: keeps the store's exchange tables, delivers head
// office mail and receipts, sends reports and queued mail, answers the console's
// requests (loadtrz.pos, getinvent.f, getdoc.f, getdoc.lst) and announces updates.
//
// Everything happens in small steps on one timer. A step opens the tables it needs
// in shared mode, works and closes them again; when a table cannot be opened (the
// console may have it open at that moment) the step is tried again on a later tick.
// Downloads take "online time": their flag file stays while they run and they
// make progress only while the store is online.
#include "MailContent.h"
#include "SimConfig.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <memory>

class FtpResponder;
class QLockFile;

class ExchangeSim : public QObject {
    Q_OBJECT
public:
    explicit ExchangeSim(const SimConfig &cfg, QObject *parent = nullptr);
    ~ExchangeSim() override;

    // Prepares the store folder and starts working; false when another exchange
    // module already works in this folder.
    bool start();

    // Store settings read from config.ini.
    struct Store {
        quint16 ftpPort = 21;
        QString ftpHost;
        QString ftpUser = QStringLiteral("xr");
        QString ftpPassword = QStringLiteral("qz");
        QString name = QStringLiteral("Магазин ХР");
        int npos = 1; // registers 1..npos (at most 4)
    };
    static Store readStore(const QString &iniHostPath, QStringList &warnings);

private:
    struct Job {
        bool active = false;
        qint64 remainingMs = 0;
        int stage = 0;
    };
    struct Periodic {
        int intervalMs = 0;
        qint64 dueMs = 0;
    };

    void log(const QString &text) const;
    void tick();
    bool ensureTables();
    void resumeInterruptedTransfers();

    // Requests of the console.
    void handleReportRequest();
    void claimRequest(const QString &request, const QString &flag, Job &job, const char *what);
    void handleDocumentList();

    // Jobs with a flag file.
    void startJob(Job &job, const QString &flag, int durationMs, const QString &what);
    bool finishMail();
    bool finishReceipt();
    bool finishArchive(bool documents);

    // Periodic steps while online; true when done (false: try again soon).
    bool sendReports();
    bool sendQueuedMail();
    bool loadReceiptIntoRegister();
    bool announceUpdate();

    bool fire(Periodic &p, qint64 now);

    SimConfig cfg_;
    Store store_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastTickMs_ = 0;
    bool tablesReady_ = false;
    bool lastOnline_ = false;
    std::unique_ptr<QLockFile> lock_;
    FtpResponder *ftp_ = nullptr;

    QRandomGenerator catalogueRng_, mailRng_, receiptRng_, kassaRng_, reportRng_, archiveRng_;

    Job mailJob_, receiptJob_, invJob_, docJob_;
    sim::MailMessage pendingMail_;
    QString pendingPackage_; // written into mail\download\, record not yet appended
    Periodic mailP_, receiptP_, sendP_, kassaP_, updateP_;
    QStringList waitingForRecord_; // queued packages already logged as having no record
    QStringList damagedQueued_;    // queued packages already logged as damaged
};
