// The stand-ins of the store's outside programs, run as real processes in their own
// store folders: what they leave on disk is read back with the store's table
// component, with dbfread, unzip and FreeXL, and the FTP login is tried with a plain
// TCP client on 127.0.0.1.
#include "StandInStore.h"

#include "CodePage.h"
#include "DBF.h"
#include "Files.h"
#include "MailContent.h"
#include "Regional.h"
#include "TFtpClient.h"
#include "TZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <freexl.h>
#include "ExternalTools.h"

#include <gtest/gtest.h>
#include <csignal>

namespace {

// The folder below the store where these tests expect requested archives to land.
const QString kArchiveDir = QStringLiteral("c/Инвентаризация_Бурмалька");


QStringList zipEntries(const QString &zip)
{
    // zipinfo -1 prints one entry name per line in archive order, so comparing lists also checks
    // the order.
    return RunTool("zipinfo", {"-1", zip}).out.split(u'\n', Qt::SkipEmptyParts);
}

// Reply codes of the console's login dialogue against 127.0.0.1:port, up to the
// first reply that ends it (or the connection's end).
QList<int> ftpLogin(quint16 port, const QByteArray &password = "qz")
{
    QList<int> codes;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return codes;
    // Reads one reply line and waits up to 3 s for data each time; the code is the line's first
    // three characters, and silence gives -1 without recording anything.
    auto readReply = [&]() -> int {
        while (!s.canReadLine())
            if (!s.waitForReadyRead(3000))
                return -1;
        const int code = s.readLine().left(3).toInt();
        codes << code;
        return code;
    };
    // A refusing greeting such as 421 ends the dialogue at once, which gives just {421}.
    if (readReply() != 220)
        return codes;
    const std::pair<QByteArray, int> steps[] = {
        {"USER xr", 331}, {"PASS " + password, 230}, {"TYPE I", 200}, {"SYST", 215}, {"QUIT", 221}};
    // Stops at the first unexpected reply, which stays recorded: a wrong password gives {220, 331,
    // 530}.
    for (const auto &[cmd, expected] : steps) {
        s.write(cmd + "\r\n");
        if (readReply() != expected)
            break;
    }
    return codes;
}

// The greeting followed by the expected reply to each of the five steps.
const QList<int> kLoginAccepted = {220, 331, 230, 200, 215, 221};

Rows pythonDump(const QString &table, const QString &encoding, QString *usedEncoding)
{
    QProcess p;
    p.start("/usr/bin/python3", {QStringLiteral(XR_SOURCE_DIR "/tests/support/dbf_dump.py"), table, encoding,
                                 QString(xr::platform::decimalSeparator())});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "dbfread failed on " << table.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    // The first output line is the encoding dbfread used, then comes one tab-separated row per
    // line; removeLast drops the empty piece after the final newline.
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    lines.removeLast();
    *usedEncoding = lines.takeFirst();
    Rows rows;
    for (const QString &l : lines)
        rows.push_back(l.split(u'\t'));
    return rows;
}

struct Header {
    uint8_t language = 0xff;
    int fields = 0;
    int firstWidth = 0;
};

Header header(const QString &file)
{
    // Reads the header through TDBF, the store's own table component, so it can be compared with
    // what dbfread reports.
    Header h;
    TDBF t;
    t.SetTableName(file);
    t.Open();
    h.language = t.LanguageByte();
    h.fields = t.FieldCount();
    // Fields are numbered from 1 here, as in SetFieldData.
    h.firstWidth = t.FieldInfo(1).Width;
    t.Close();
    return h;
}

bool validEan13(const QString &code)
{
    // The weights alternate 1 and 3 from the left over twelve digits. Example 4006381333931: the
    // sum is 89 and (10 - 9) % 10 = 1, which matches the last digit; when the sum ends in 0, the
    // outer % 10 turns 10 into 0.
    if (code.size() != 13 || !QRegularExpression("^[0-9]{13}$").match(code).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

// Appends a record to base\mail_up.dbf the way the message composer does.
void queueRecord(const StandInStore &store, const QString &package, const QString &subject)
{
    TDBF t;
    t.SetTableName(store.path("base/mail_up.dbf"));
    // Not exclusive, so the running program is not locked out of the table while the record is
    // added.
    t.SetExclusive(false);
    t.Open();
    t.Append();
    t.SetFieldData(1, package);
    // Field 3 starts at "0"; the send test expects it to become "1" once the package goes out.
    t.SetFieldData(2, "05.03.2009 14:07:33");
    t.SetFieldData(3, "0");
    t.SetFieldData(4, subject);
    t.SetFieldData(5, "Всем;");
    t.SetFieldData(6, "0");
    t.Post();
    t.Close();
}

void writePackage(const QString &path, const QString &subject)
{
    // Builds an upload package holding the same two entries as a received one, both made from the
    // subject.
    TZipArchiver z;
    z.SetFileName(path);
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.AddData("them.txt", sim::themTxt(subject));
    z.AddData("text.rtf", sim::rtfDocument({subject}));
    z.CloseArchive();
}

TEST(StandInTables, EveryTableReadsTheSameThroughTdbfAndDbfread)
{
    StandInStore store(3);
    store.setOnline(true);
    store.write("loadtrz.pos");
    // History, a 50 % attachment share and short mail, transfer, receipt and register intervals
    // make the program fill every table within the wait.
    QProcess *p = store.start("roraveza.exe", {"XR_SIM_HISTORY=1", "XR_SIM_MAIL_MS=100", "XR_SIM_TRANSFER_MS=50",
                                              "XR_SIM_XLS_PERCENT=50", "XR_SIM_RECEIPT_MS=100", "XR_SIM_KASSA_MS=50"});
    // queueRecord needs the table to exist.
    ASSERT_TRUE(waitFor([&] { return store.exists("base/mail_up.dbf"); }));
    queueRecord(store, "messg00001.zip", "Заявка на товар №5");
    ASSERT_TRUE(waitFor([&] {
        // Waits until every table the comparison reads has its records; upload must reach exactly
        // 12, the others at least 3 and 5.
        return store.table("base/mail_down.dbf").size() >= 3 && store.table("base/download.dbf").size() >= 5 &&
               store.table("base/upload.dbf").size() == 12;
    })) << store.log().toStdString();
    ASSERT_TRUE(store.terminate(p));

    struct Case {
        const char *file;
        const char *encoding; // passed to dbfread
        uint8_t language;
        int minFields;
    };
    // "auto" lets dbfread choose the encoding from the header, and that choice is checked against
    // cp866 below.
    const Case cases[] = {
        {"base/upload.dbf", "cp1251", 0, 3},      {"base/download.dbf", "cp1251", 0, 6},
        {"base/database.dbf", "auto", 0x26, 11},  {"base/mail_down.dbf", "cp1251", 0, 5},
        {"base/mail_up.dbf", "cp1251", 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Header h = header(store.path(c.file));
        EXPECT_EQ(h.language, c.language);
        EXPECT_GE(h.fields, c.minFields);
        EXPECT_GE(h.firstWidth, 8);
        QString encoding;
        const Rows ours = store.table(c.file);
        const Rows theirs = pythonDump(store.path(c.file), c.encoding, &encoding);
        // Guards the comparison: two empty dumps would otherwise count as equal.
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours, theirs);
        if (h.language == 0x26) {
            EXPECT_EQ(encoding, "cp866"); // dbfread reads the same marker as TDBF
        }
    }

    const Rows goods = store.table("base/database.dbf");
    EXPECT_EQ(goods.size(), 200u);
    const QRegularExpression cyrillic("[А-Яа-яЁё]");
    for (const QStringList &g : goods) {
        SCOPED_TRACE(g.join(u'|').toStdString());
        EXPECT_TRUE(cyrillic.match(g[1]).hasMatch());
        EXPECT_FALSE(g[0].isEmpty());
        int barcodes = 0;
        // Barcodes fill fields from 5 without gaps: the first empty field ends them, and every
        // field after it must stay empty.
        for (int f = 5; f < 10; ++f) {
            if (g[f].isEmpty())
                break;
            EXPECT_TRUE(validEan13(g[f])) << g[f].toStdString();
            ++barcodes;
        }
        EXPECT_GE(barcodes, 1);
        for (int f = 5 + barcodes; f < 10; ++f)
            EXPECT_TRUE(g[f].isEmpty());
    }
    // Receipts get loaded into the registers of the store (NPOS = 3) only.
    bool loaded = false;
    for (const QStringList &r : store.table("base/download.dbf")) {
        // At least one record must mention register 2 or 3 in these columns, and every record's
        // field 5 must be "0".
        loaded = loaded || r[2] == "2" || r[2] == "3" || r[3] == "2" || r[4] == "3";
        EXPECT_EQ(r[5], "0");
    }
    EXPECT_TRUE(loaded);
}

class DeliveredMail : public ::testing::TestWithParam<int> {};

TEST_P(DeliveredMail, PackageHoldsExactlyItsEntriesAndIsRecordedUnread)
{
    // The parameter goes to XR_SIM_XLS_PERCENT: 100 expects an attachment in the package, 0
    // expects none.
    const bool attachment = GetParam() == 100;
    StandInStore store;
    store.setOnline(true);
    store.start("roraveza.exe", {"XR_SIM_MAIL_MS=100", "XR_SIM_TRANSFER_MS=400",
                                 QStringLiteral("XR_SIM_XLS_PERCENT=%1").arg(GetParam())});
    EXPECT_TRUE(waitFor([&] { return store.exists("temp/getmail.txt"); }));
    // Checked while getmail.txt still exists, so the record may only appear after the download
    // ends.
    EXPECT_TRUE(store.table("base/mail_down.dbf").empty()); // nothing recorded while downloading
    ASSERT_TRUE(waitFor([&] { return !store.table("base/mail_down.dbf").empty(); })) << store.log().toStdString();
    // Once the record exists, getmail.txt must vanish within 1 s.
    EXPECT_TRUE(waitFor([&] { return !store.exists("temp/getmail.txt"); }, 1000));

    const QStringList record = store.table("base/mail_down.dbf").front();
    EXPECT_EQ(record[0], "messg00001.zip");
    // Field 3 must be "0" for a new message; field 4 tells whether an attachment came.
    EXPECT_EQ(record[3], "0");
    EXPECT_EQ(record[4], attachment ? "1" : "0");
    EXPECT_TRUE(xr::platform::strToDateTime(record[1]).has_value()) << record[1].toStdString();

    const QString zip = store.path("mail/download/messg00001.zip");
    EXPECT_EQ(RunTool("unzip", {"-t", zip}).exitCode, 0);
    const QStringList expected = attachment ? QStringList{"them.txt", "text.rtf", "include.xls"}
                                            : QStringList{"them.txt", "text.rtf"};
    EXPECT_EQ(zipEntries(zip), expected);

    QTemporaryDir out;
    TZipArchiver z;
    z.SetFileName(zip);
    z.OpenArchive(TZipArchiver::TOpenMode::Read);
    z.SetBaseDir(out.path());
    z.ExtractFiles();
    z.CloseArchive();
    auto file = [&](const char *name) {
        QFile f(out.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // them.txt holds the record's subject (field 2) in Win1251 followed by CRLF.
    EXPECT_EQ(file("them.txt"), *xr::platform::encode(record[2], xr::platform::CodePage::Win1251) + "\r\n");
    const QByteArray rtf = file("text.rtf");
    // A Win1251 RTF document that carries non-ASCII text only through \' escapes, so every raw
    // byte stays below 0x80.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    EXPECT_TRUE(rtf.contains("\\'"));
    for (const char c : rtf)
        EXPECT_LT(uchar(c), 0x80) << "raw non-ASCII byte in the RTF body";
    if (attachment) {
        const void *handle = nullptr;
        // FreeXL opening the file and reporting at least one sheet confirms that the attachment is
        // a readable workbook.
        ASSERT_EQ(freexl_open(QFile::encodeName(out.filePath("include.xls")).constData(), &handle), FREEXL_OK);
        unsigned int sheets = 0;
        EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets), FREEXL_OK);
        EXPECT_GE(sheets, 1u);
        freexl_close(handle);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAttachment, DeliveredMail, ::testing::Values(0, 100));

TEST(StandInMail, DeliveryWaitsWhileTheTableIsLockedAndLosesNothing)
{
    StandInStore store;
    store.setOnline(true);
    store.start("roraveza.exe", {"XR_SIM_MAIL_MS=50", "XR_SIM_TRANSFER_MS=50"});
    // The lock needs the table to exist.
    ASSERT_TRUE(waitFor([&] { return store.exists("base/mail_down.dbf"); }));
    {
        xr::platform::SharedFile lock;
        ASSERT_TRUE(lock.open(store.path("base/mail_down.dbf"), true));
        // While lock holds the table, the program must log its retry line and keep getmail.txt;
        // leaving the block releases it.
        ASSERT_TRUE(waitFor([&] { return store.log().contains("повторю позже"); }));
        EXPECT_TRUE(store.exists("temp/getmail.txt")); // still downloading as far as the console can tell
    }
    // Nothing is lost after the release: the first two records name the first two packages, in
    // order, and each file is present.
    ASSERT_TRUE(waitFor([&] { return store.table("base/mail_down.dbf").size() >= 2; }));
    QStringList names;
    for (const QStringList &r : store.table("base/mail_down.dbf")) {
        names << r[0];
        EXPECT_TRUE(store.exists("mail/download/" + r[0]));
    }
    EXPECT_EQ(names.mid(0, 2), QStringList({"messg00001.zip", "messg00002.zip"}));
}

TEST(StandInFtp, LoginIsAcceptedOnlyWhileTheDiallerHasConnected)
{
    StandInStore store;
    store.start("roraveza.exe");
    // Waits for the listening line so that the socket lookup below runs after the bind.
    ASSERT_TRUE(waitFor([&] { return store.log().contains("FTP: слушаю"); })) << store.log().toStdString();

    // The responder listens on the loopback address only.
    const QString port = QString::number(store.ftpPort(), 16).toUpper().rightJustified(4, u'0');
    QFile tcp("/proc/net/tcp");
    ASSERT_TRUE(tcp.open(QIODevice::ReadOnly));
    int listening = 0;
    for (const QByteArray &line : tcp.readAll().split('\n')) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() > 3 && cols[1].endsWith(":" + port.toLatin1()) && cols[3] == "0A") {
            EXPECT_EQ(cols[1], "0100007F:" + port.toLatin1());
            ++listening;
        }
    }
    EXPECT_EQ(listening, 1);

    // Before rasc.exe runs, the responder answers 421 at once; rasc creates temp/online.state and
    // logins succeed; rasd removes it, and no login reaches 230 afterwards.
    EXPECT_EQ(ftpLogin(store.ftpPort()), QList<int>({421}));
    EXPECT_EQ(store.run("rasc.exe"), 0);
    EXPECT_TRUE(store.exists("temp/online.state"));
    EXPECT_EQ(ftpLogin(store.ftpPort()), kLoginAccepted);
    EXPECT_EQ(ftpLogin(store.ftpPort(), "wrong"), QList<int>({220, 331, 530}));
    // The console's own FTP client logs in the same way.
    auto consoleCheck = [&] {
        TFtpClient ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = store.ftpPort();
        ftp.Username = "xr";
        ftp.Password = "qz";
        // A failed connection throws EFtpError, which counts as not connected.
        try {
            ftp.Connect();
            const bool up = ftp.Connected();
            ftp.Disconnect();
            return up;
        } catch (const EFtpError &) {
            return false;
        }
    };
    EXPECT_TRUE(consoleCheck());
    EXPECT_EQ(store.run("rasd.exe"), 0);
    EXPECT_FALSE(store.exists("temp/online.state"));
    EXPECT_FALSE(ftpLogin(store.ftpPort()).contains(230));
    EXPECT_FALSE(consoleCheck());
}

TEST(StandInMail, QueuedPackageIsSentOnceItsRecordExists)
{
    StandInStore store;
    store.setOnline(true);
    store.start("roraveza.exe", {"XR_SIM_SEND_MS=60"});
    ASSERT_TRUE(waitFor([&] { return store.exists("base/mail_up.dbf"); }));

    // Three cases: messg00001 has a file and a record, messg00002 has only a file, and messg00003
    // is a damaged file with a record.
    writePackage(store.path("mail/upload/messg00001.zip"), "Заявка");
    queueRecord(store, "messg00001.zip", "Заявка");
    // The console copies a package before it appends its record: one without a record waits.
    writePackage(store.path("mail/upload/messg00002.zip"), "Вторая заявка");
    // A damaged package is never reported as sent.
    store.write("mail/upload/messg00003.zip", "not a zip");
    queueRecord(store, "messg00003.zip", "Испорченный пакет");

    ASSERT_TRUE(waitFor([&] { return !store.exists("mail/upload/messg00001.zip"); })) << store.log().toStdString();
    Rows up = store.table("base/mail_up.dbf");
    // Only the two packages with records are in the table, and the one that was sent has field 3
    // "1".
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], QStringList({"messg00001.zip", "05.03.2009 14:07:33", "1", "Заявка", "Всем;", "0"}));
    // Leaves room for several 60 ms send steps, in which packages 2 and 3 must stay unsent.
    QThread::msleep(400); // several send steps
    EXPECT_TRUE(store.exists("mail/upload/messg00002.zip"));
    EXPECT_TRUE(store.exists("mail/upload/messg00003.zip"));
    EXPECT_EQ(store.table("base/mail_up.dbf")[1][2], "0");

    // Once its record exists, package 2 is sent, while the damaged package 3 stays at "0".
    queueRecord(store, "messg00002.zip", "Вторая заявка");
    ASSERT_TRUE(waitFor([&] { return !store.exists("mail/upload/messg00002.zip"); }));
    up = store.table("base/mail_up.dbf");
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[2][2], "1");
    EXPECT_EQ(up[1][2], "0");
}

TEST(StandInRequests, ReportRequestAddsOneReportPerRegisterSentOnceOnline)
{
    StandInStore store(3);
    store.write("loadtrz.pos");
    store.start("roraveza.exe", {"XR_SIM_SEND_MS=60"});
    // With NPOS 3, each loadtrz.pos adds three reports, one per register, and the request file is
    // removed.
    ASSERT_TRUE(waitFor([&] { return !store.exists("loadtrz.pos") && store.table("base/upload.dbf").size() == 3; }));
    store.write("loadtrz.pos");
    ASSERT_TRUE(waitFor([&] { return !store.exists("loadtrz.pos") && store.table("base/upload.dbf").size() == 6; }));

    const Rows reports = store.table("base/upload.dbf");
    const QString today = QDate::currentDate().toString("dd.MM.yy");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QString id = reports[i][0];
        ASSERT_GE(id.size(), 8);
        // Example: i = 4 gives register '1' + 1 = '2' at character 2 and number 1 + 4 / 3 = 2 in
        // characters 5 to 8.
        EXPECT_EQ(id[1], QChar(u'1' + i % 3)); // register 1..NPOS at character 2
        EXPECT_TRUE(QRegularExpression("^[0-9]{6}$").match(id.mid(2, 6)).hasMatch()) << id.toStdString();
        EXPECT_EQ(id.mid(4, 4).toInt(), 1 + i / 3); // each register's own numbering
        EXPECT_EQ(reports[i][1], today);
        EXPECT_EQ(reports[i][2], "0"); // offline: not sent
    }
    store.setOnline(true);
    ASSERT_TRUE(waitFor([&] {
        const Rows r = store.table("base/upload.dbf");
        // Online, every report must become "1"; the non-empty check keeps an empty table from
        // passing.
        return !r.empty() && std::all_of(r.begin(), r.end(), [](const QStringList &x) { return x[2] == "1"; });
    }));
}

struct ArchiveCase {
    const char *request;
    const char *flag;
    const char *prefix;
};

class ArchiveRequest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveRequest, IsDownloadedOnlyOnlineIntoTheArchiveFolder)
{
    const ArchiveCase c = GetParam();
    StandInStore store;
    // The request is written before the start; offline it must stay in place and no downloading
    // flag may appear.
    store.write(c.request);
    store.start("roraveza.exe", {"XR_SIM_REQUEST_MS=400"});
    ASSERT_TRUE(waitFor([&] { return store.exists("base/database.dbf"); }));
    QThread::msleep(300);
    EXPECT_TRUE(store.exists(c.request)); // waits for the connection
    EXPECT_FALSE(store.exists(c.flag));

    store.setOnline(true);
    // Online the request is taken, and its flag appears and then vanishes; this leaves exactly one
    // archive with the case's prefix that unzip tests clean and that has entries.
    ASSERT_TRUE(waitFor([&] { return store.exists(c.flag); }));
    EXPECT_FALSE(store.exists(c.request));
    ASSERT_TRUE(waitFor([&] { return !store.exists(c.flag); }));
    const QStringList archives = QDir(store.path(kArchiveDir)).entryList({"*.zip"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_TRUE(archives[0].startsWith(c.prefix)) << archives[0].toStdString();
    const QString zip = store.path(kArchiveDir + "/" + archives[0]);
    EXPECT_EQ(RunTool("unzip", {"-t", zip}).exitCode, 0);
    EXPECT_FALSE(zipEntries(zip).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BalancesAndDocuments, ArchiveRequest,
                         ::testing::Values(ArchiveCase{"getinvent.f", "temp/downloading_inv.txt", "ostatki_"},
                                           ArchiveCase{"getdoc.f", "temp/downloading_doc.txt", "docs_"}));

TEST(StandInRequests, DocumentListIsTakenOnlineAndEveryDocumentLogged)
{
    StandInStore store;
    // Two lines in number;kind;date form and one line without separators, which must be logged as
    // not understood rather than requested.
    const QString list = "17;ПеремещениеТоваров;05.03.2009\r\nПТ-18;ВводИзлишковТоваров;28.02.2009\r\nмусор\r\n";
    store.write("getdoc.lst", xr::platform::encode(list, xr::platform::CodePage::Win1251).value());
    store.start("roraveza.exe");
    // Waits for the program's start line, so the check below sees a running program that left the
    // list in place.
    ASSERT_TRUE(waitFor([&] { return store.log().contains("запущен"); }));
    QThread::msleep(300);
    EXPECT_TRUE(store.exists("getdoc.lst")); // waits for the connection

    store.setOnline(true);
    ASSERT_TRUE(waitFor([&] { return store.log().contains("getdoc.lst: запрошено 2"); })) << store.log().toStdString();
    EXPECT_FALSE(store.exists("getdoc.lst"));
    // Neither the list nor its work copy in temp may remain.
    EXPECT_FALSE(store.exists("temp/getdoc.lst.work"));
    const QString log = store.log();
    EXPECT_TRUE(log.contains("запрошен ПеремещениеТоваров № 17 от 05.03.2009")) << log.toStdString();
    EXPECT_TRUE(log.contains("запрошен ВводИзлишковТоваров № ПТ-18 от 28.02.2009")) << log.toStdString();
    EXPECT_TRUE(log.contains("непонятная строка \"мусор\"")) << log.toStdString();

    // A list written later is taken as well.
    store.write("getdoc.lst", xr::platform::encode(QString("19;ВводИзлишковТоваров;01.03.2009\r\n"),
                                                   xr::platform::CodePage::Win1251).value());
    ASSERT_TRUE(waitFor([&] { return store.log().contains("getdoc.lst: запрошено 1"); })) << store.log().toStdString();
}

TEST(StandInUpdater, AnnouncedUpdateIsRemovedOnlyAfterOnlineTime)
{
    StandInStore store;
    QDir(store.path()).mkdir("update");
    store.write("update/go.txt");
    store.start("xrrupdater.exe");
    // Offline for 800 ms, go.txt must survive; once online the updater removes it.
    QThread::msleep(800); // offline: the download makes no progress
    EXPECT_TRUE(store.exists("update/go.txt"));
    store.setOnline(true);
    ASSERT_TRUE(waitFor([&] { return !store.exists("update/go.txt"); }));

    // The exchange module announces the next one; the updater fetches it as well.
    store.start("roraveza.exe", {"XR_SIM_UPDATE_MS=100"});
    ASSERT_TRUE(waitFor([&] { return store.log().contains("создан update\\go.txt"); })) << store.log().toStdString();
    // The log must show exactly two removals: the first go.txt and the one the exchange module
    // announced.
    ASSERT_TRUE(waitFor([&] { return store.log().contains("update\\go.txt удалён") &&
                                     store.log().count("update\\go.txt удалён") == 2; }));
}

struct StopCase {
    const char *program;
    bool bySignal;
};

class StandInStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(StandInStop, EndsCleanly)
{
    const StopCase c = GetParam();
    StandInStore store;
    QProcess *p = store.start(c.program);
    ASSERT_TRUE(waitFor([&] { return store.log().contains("запущен"); }));
    // SIGTERM and terminate.txt must each end the program with exit code 0 and log their own line.
    if (c.bySignal) {
        ::kill(pid_t(p->processId()), SIGTERM);
        ASSERT_TRUE(p->waitForFinished(3000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    } else {
        EXPECT_TRUE(store.terminate(p, 3000));
    }
    EXPECT_TRUE(store.log().contains(c.bySignal ? "получен сигнал завершения" : "найден terminate.txt"));
}

INSTANTIATE_TEST_SUITE_P(TerminateFileAndSignal, StandInStop,
                         ::testing::Values(StopCase{"roraveza.exe", false}, StopCase{"roraveza.exe", true},
                                           StopCase{"xrrupdater.exe", false}, StopCase{"xrrupdater.exe", true}));

TEST(StandInExchange, SecondModuleInTheSameStoreEnds)
{
    StandInStore store;
    store.start("roraveza.exe");
    ASSERT_TRUE(waitFor([&] { return store.log().contains("FTP: слушаю"); }));
    // The second instance exits with 1 and logs the matching line, while the first keeps running.
    EXPECT_EQ(store.run("roraveza.exe"), 1);
    EXPECT_TRUE(store.log().contains("уже работает модуль обмена"));
}

TEST(StandInMailContent, RtfBodyEscapesEverythingOutsideAscii)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {"Привет", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"},
        {"{a}\\b", "\\{a\\}\\\\b"},
        {"Ёж №1", "\\'a8\\'e6 \\'b91"},
        {"€ ✓", "\\'88 \\u10003?"}, // 1251 has the euro sign, not the check mark
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray rtf = sim::rtfDocument({"Тема", c.text});
        // Each text is the second paragraph, which follows the bold subject paragraph that ends
        // with \b0\par.
        EXPECT_TRUE(rtf.contains("\\b0\\par\r\n" + c.expected + "\\par\r\n")) << rtf.constData();
    }
}

TEST(DemoStore, BuilderWritesTheStoreAndReusesItOnlyWhenAsked)
{
    QTemporaryDir tmp;
    const QString script = QStringLiteral(XR_SOURCE_DIR "/tools/make_demo_store.sh");
    const QString store = tmp.filePath("store");
    // With --port the builder prints the drive C line for the new store and writes config.ini in
    // Win1251 with that port and four registers.
    const ToolResult first = RunTool("bash", {script, "--port", "2345", store, XR_BIN_DIR});
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, "XR_DRIVE_C=" + store + "/c\n");

    QFile ini(store + "/config.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    ini.close();
    const QString text = xr::platform::decode(bytes, xr::platform::CodePage::Win1251);
    for (const char *line : {"[FTP]\r\n", "Host=127.0.0.1\r\n", "Port=2345\r\n", "Dir1=store1\r\n",
                             "Mag1_Name=Магазин ХР\r\n", "[Dir1_POS]\r\n", "POS04=127.0.0.4\r\n", "NPOS=4\r\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    for (const char *f : {"roraveza.exe", "xrrupdater.exe", "rasc.exe", "rasd.exe", "base", "temp", "update",
                          "mail/download", "mail/upload", "c/T_pos/pos01", "c/T_pos/pos04", "c/pos/pos01", "c/pos/pos04"})
        EXPECT_TRUE(QFile::exists(store + "/" + f)) << f;

    // A second build over an existing store fails without --reuse; with it, config.ini stays byte
    // for byte and a leftover terminate.txt is removed.
    EXPECT_EQ(RunTool("bash", {script, store, XR_BIN_DIR}).exitCode, 1); // an existing store needs --reuse
    QFile::copy(store + "/config.ini", tmp.filePath("before.ini"));
    QFile(store + "/terminate.txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(RunTool("bash", {script, "--reuse", store, XR_BIN_DIR}).exitCode, 0);
    QFile again(store + "/config.ini");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes); // kept
    EXPECT_FALSE(QFile::exists(store + "/terminate.txt"));
}

} // namespace

// The demo's outage of the exchange module: it ends when the outage begins, every start
// meanwhile ends at once, and after it the module runs again; the schedule is kept in
// the store, so the short-lived starts follow it.
TEST(StandInOutages, ExchangeModuleStopsForAWhile)
{
    StandInStore store;
    // The outage begins 1500 ms after the start and lasts 3000 ms.
    const QStringList env{QStringLiteral("XR_SIM_EXCHANGE_OFF_AFTER_MS=1500"), QStringLiteral("XR_SIM_EXCHANGE_OFF_MS=3000")};
    QProcess *first = store.start(QStringLiteral("roraveza.exe"), env);
    ASSERT_TRUE(first->waitForFinished(8000)) << "the module ends when its outage begins";
    EXPECT_EQ(first->exitCode(), 3);
    EXPECT_TRUE(store.exists(QStringLiteral("temp/sim_start.txt")));
    EXPECT_EQ(store.run(QStringLiteral("roraveza.exe"), env), 3) << "a start within the outage ends at once";
    // The first start ended about 1.5 s in, so waiting 3.5 s more goes past the outage's end at
    // about 4.5 s.
    QThread::msleep(3500);
    QProcess *later = store.start(QStringLiteral("roraveza.exe"), env);
    // Still running after 1.5 s shows the outage no longer applies; a clean terminate must then
    // remove temp/sim_start.txt.
    EXPECT_FALSE(later->waitForFinished(1500)) << "after the outage the module runs";
    EXPECT_TRUE(store.terminate(later));
    EXPECT_FALSE(store.exists(QStringLiteral("temp/sim_start.txt"))) << "a normal end closes the schedule";
    EXPECT_TRUE(store.log().contains(QStringLiteral("модуль обмена останавливается на 3 с"))) << store.log().toStdString();
}

// Outside a network namespace of its own the register stays on the network, and says why.
TEST(StandInOutages, RegisterStaysOnTheMachinesOwnNetwork)
{
    StandInStore store;
    // Register 3 goes off at once; without a network namespace of its own it must log that it
    // stays on the network, and the program must still end cleanly.
    QProcess *p = store.start(QStringLiteral("roraveza.exe"),
                              {QStringLiteral("XR_SIM_POS_OFF=3"), QStringLiteral("XR_SIM_POS_OFF_AFTER_MS=0")});
    EXPECT_TRUE(waitFor([&] { return store.log().contains(QStringLiteral("касса 3 остается в сети")); }, 5000))
        << store.log().toStdString();
    EXPECT_TRUE(store.terminate(p));
}
