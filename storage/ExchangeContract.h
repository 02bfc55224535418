#pragma once
// What the console and the exchange module rely on from each other: the names of the
// files, folders, tables and programs they share, and the field numbers and values of
// the tables the console reads or marks. Paths are the system's Windows-style relative
// paths (resolved against the current folder by the platform layer).
//
// Every window that touches one of these files takes its name from here; no table or
// flag-file name is written anywhere else.
#include <QString>

namespace xr::exchange {

// Programs, started by their bare file name from the program folder.
inline const QString ExchangeProgram = QStringLiteral("roraveza.exe");
inline const QString UpdaterProgram = QStringLiteral("xrrupdater.exe");
inline const QString DialProgram = QStringLiteral("rasc.exe");   // opens the dial-up connection
inline const QString HangUpProgram = QStringLiteral("rasd.exe"); // closes it

// Flag files kept by the other programs while they work; the console only tests
// whether they exist.
inline const QString UpdateFlag = QStringLiteral("update\\go.txt");                  // update due or downloading
inline const QString ReceiptsFlag = QStringLiteral("temp\\downloading.txt");         // receipts downloading
inline const QString StockFlag = QStringLiteral("temp\\downloading_inv.txt");        // stock balances downloading
inline const QString DocumentsFlag = QStringLiteral("temp\\downloading_doc.txt");    // documents downloading
inline const QString MailFlag = QStringLiteral("temp\\getmail.txt");                 // mail downloading

// Request files the console creates (empty) and leaves for their consumer.
inline const QString ReportsRequest = QStringLiteral("loadtrz.pos");    // reports of all registers
inline const QString StockRequest = QStringLiteral("getinvent.f");      // stock balances
inline const QString DocumentsRequest = QStringLiteral("getdoc.f");     // documents
// The console's own record of the last reports request.
inline const QString RequestDateFile = QStringLiteral("temp\\dateflag.dt");
// Where the exchange module puts the stock and document archives; only named to the user.
inline const QString StockArchiveFolder = QStringLiteral("C:\\Инвентаризация_Бурмалька\\");

// The console ends while this file exists; version.txt holds the build version line.
inline const QString TerminateFile = QStringLiteral("terminate.txt");
inline const QString VersionFile = QStringLiteral("version.txt");

// Working folder for unpacked messages and the files of a package being built.
inline const QString TempFolder = QStringLiteral("temp\\");

// Entries of a mail package, at the archive's root, and where they are unpacked.
inline const QString SubjectEntry = QStringLiteral("them.txt");
inline const QString BodyEntry = QStringLiteral("text.rtf");
inline const QString AttachmentEntry = QStringLiteral("include.xls");
inline QString InTemp(const QString &entry) { return TempFolder + entry; }

// List of documents asked for in full (one "<number>;<type>;<dd.MM.yyyy>" line each).
inline const QString DocumentListRequest = QStringLiteral("getdoc.lst");

// Orders: a folder on the all-users desktop, files named "t*.txt".
inline const QString OrdersFolderName = QStringLiteral("Приказы_Одежда");
inline const QString OrdersMask = QStringLiteral("t*.txt");

// Exchange folders of the cash registers, register N = 1.. appended in decimal after
// "pos0" (so register 10 would be pos010). A store has at most nine registers, in
// pos01 .. pos09.
inline constexpr int MaxRegisters = 9;
inline QString RegisterRequestFolder(int n) { return QStringLiteral("c:\\T_pos\\pos0") + QString::number(n); }
inline QString RegisterExportFolder(int n) { return QStringLiteral("c:\\pos\\pos0") + QString::number(n); }
inline const QString UnloadRequestFile = QStringLiteral("unload.flr"); // in the request folder
inline const QString GoodsListFile = QStringLiteral("demo.spr");       // in the export folder
inline const QString GoodsListFlag = QStringLiteral("load.flz");       // after demo.spr is complete

// Tables.
inline const QString UploadTable = QStringLiteral("base\\upload.dbf");       // outgoing reports (module's)
inline const QString DownloadTable = QStringLiteral("base\\download.dbf");   // incoming receipts (module's)
inline const QString CatalogueTable = QStringLiteral("base\\database.dbf");  // goods catalogue (module's)
inline const QString MailDownTable = QStringLiteral("base\\mail_down.dbf");  // received mail (module's; console sets the read flag)
inline const QString MailUpTable = QStringLiteral("base\\mail_up.dbf");      // outgoing mail (console appends)
inline const QString CashBookTable = QStringLiteral("base\\kassbook.dbf");   // cash book (console's own)

// Mail package folders and package names: "messg" + five digits + ".zip".
inline const QString MailDownloadFolder = QStringLiteral("mail\\download\\");
inline const QString MailUploadFolder = QStringLiteral("mail\\upload\\");
inline const QString PackagePrefix = QStringLiteral("messg");
inline const QString PackageSuffix = QStringLiteral(".zip");
inline constexpr int PackageDigits = 5;
inline constexpr int PackageNumberFirstChar = 6; // 1-based, characters 6..10 of the name

// Field numbers (1-based) and values of the tables, by table.
namespace upload {
inline constexpr int Report = 1; // identifier: character 2 register digit, 5..8 number
inline constexpr int Date = 2;
inline constexpr int Status = 3;
inline const QString Sent = QStringLiteral("1"); // any other status: not yet sent
inline constexpr int RegisterChar = 2;           // 1-based character of Report
inline constexpr int NumberFirstChar = 5;
inline constexpr int NumberLastChar = 8;
} // namespace upload

namespace download {
inline constexpr int Receipt = 1; // identifier: characters 5..8 number
inline constexpr int Date = 2;
inline constexpr int FirstRegisterState = 3; // register 1
inline constexpr int LastRegisterState = 6;  // register 4
// Loading state field of cash register 1..4.
constexpr int RegisterState(int kassa) { return FirstRegisterState + kassa - 1; }
inline const QString LoadedA = QStringLiteral("2");
inline const QString LoadedB = QStringLiteral("3");
inline bool IsLoaded(const QString &state) { return state == LoadedA || state == LoadedB; }
inline constexpr int NumberFirstChar = 5;
inline constexpr int NumberLastChar = 8;
} // namespace download

namespace catalogue {
inline constexpr int Code = 1;
inline constexpr int Name = 2;
inline constexpr int Price = 3;
inline constexpr int ReceiptDate = 4;
inline constexpr int FirstBarcode = 6;
inline constexpr int LastBarcode = 10;
inline constexpr int ExportValue = 11; // not shown; written by the goods list export
} // namespace catalogue

namespace kassbook {
// The cash book's nine character fields, 100 wide, in this order.
inline const char *const FieldNames[] = {"kkm", "date", "time", "NO", "neobn", "vozvrat", "inkass", "viruchka", "tobase"};
inline constexpr int FieldWidth = 100;
inline constexpr int Register = 1;
inline constexpr int Date = 2;
inline constexpr int Time = 3;
inline constexpr int Number = 4;
inline constexpr int StartAmount = 5;
inline constexpr int Returns = 6;
inline constexpr int Collected = 7;
inline constexpr int Revenue = 8;
inline constexpr int ToBase = 9;
inline const QString NotSent = QStringLiteral("0");
} // namespace kassbook

namespace mail_down {
inline constexpr int Package = 1; // package file name in the download folder
inline constexpr int Date = 2;
inline constexpr int Subject = 3;
inline constexpr int ReadFlag = 4;
inline constexpr int Attachment = 5;
inline const QString Unread = QStringLiteral("0"); // any other value counts as read
inline const QString Read = QStringLiteral("1");   // what the console writes
inline const QString NoAttachment = QStringLiteral("0");
} // namespace mail_down

namespace mail_up {
inline constexpr int Package = 1; // package file name in the upload folder
inline constexpr int Stamp = 2;
inline constexpr int SentFlag = 3;
inline constexpr int Subject = 4;
inline constexpr int Recipients = 5;
inline constexpr int Reserved = 6; // written "0", never read
inline const QString Unsent = QStringLiteral("0"); // any other value: sent by the module
} // namespace mail_up

} // namespace xr::exchange
