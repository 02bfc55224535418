/*
 * Builds a store folder from checked command-line options, or replaces the program files of an
 * existing one. ParseArguments turns the arguments into Options. Run checks the target folder,
 * renders config.ini in code page 1251 through ConfigIni, and reads the console, its text files
 * and the desktop entry from the program folder, rewriting the entry with StartupEntry. It then
 * makes the folders and stages and commits every file through AtomicFile. For a new store, an Undo
 * object records each folder made and each file committed and removes them in reverse order,
 * unless keep is called after the last step succeeds.
 */
#include "StoreInit.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace xr::storeinit {

// The options listed here must stay in step with those ParseArguments accepts and with its
// withValue list.
const char Usage[] =
    "Usage: xr-store-init [OPTION]... DIR\n"
    "Makes the store folder DIR for the XR Report Interface console: the folders base,\n"
    "temp, update, mail/download and mail/upload, config.ini (code page 1251, CR LF) and\n"
    "the console with its files. A folder that already holds a store is refused unless\n"
    "--upgrade is given, which replaces only the program files and keeps tables, mail\n"
    "and config.ini as they are.\n"
    "\n"
    "  --registers N      cash registers of the store, 1 to 4 (default 1, or as many as\n"
    "                     --pos addresses are given)\n"
    "  --pos ADDR         IPv4 address of the next cash register (register 1 first);\n"
    "                     once per register, at most N\n"
    "  --ftp-host HOST    central exchange server (default: the console's own default)\n"
    "  --ftp-port P       its TCP port, 1 to 65535 (default 21)\n"
    "  --ftp-dir NAME     the store's folder on that server (default store1)\n"
    "  --store-name NAME  the store's name in the status lines (default \"Магазин ХР\")\n"
    "  --program-dir DIR  take the console and its files from DIR (default: the\n"
    "                     installed /opt/xr-report-interface)\n"
    "  --upgrade          replace the program files of the existing store DIR only\n"
    "  --help             show this text and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed (a new store is then not left half made),\n"
    "2 wrong arguments. See xr-store-init(1).\n";

namespace {

// Only plain ASCII digits are accepted, so a sign, a space or an empty string is refused; the
// six-character limit keeps toInt within int range. value is written before the range check, so
// the caller's variable is set even when false is returned: "70000" for a port stores 70000 and
// gives false.
bool isWholeNumber(const QString &s, int low, int high, int &value)
{
    if (s.isEmpty() || s.size() > 6)
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    value = s.toInt();
    return value >= low && value <= high;
}

bool isIpv4(const QString &s)
{
    const QStringList parts = s.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    int v = 0;
    for (const QString &p : parts)
        if (p.size() > 3 || !isWholeNumber(p, 0, 255, v))
            return false;
    return true;
}

// Up to 253 characters, each an ASCII letter or digit, a dot, a hyphen or a colon; a space, a
// slash or a non-ASCII letter is refused.
bool isHostName(const QString &s)
{
    if (s.isEmpty() || s.size() > 253)
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u':')
            return false;
    return true;
}

// True for a C0 control character or DEL, which would break a value out of its single line in
// config.ini.
bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QString hostPath(const QString &dir, const QString &winRelative)
{
    return dir + QLatin1Char('/') + QString(winRelative).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A value of a desktop entry: backslash escapes of the format.
QString desktopValue(const QString &s)
{
    // Only the backslash is doubled; every other character, non-ASCII included, passes unchanged.
    QString out;
    for (QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

// The Exec value for one program path: quoted, the quoted characters escaped, % doubled,
// then escaped as any value of the format.
QString execValue(const QString &program)
{
    // Example: the store /home/a/50% gives "/home/a/50%%/xr_interface.exe" in quotes; a $ becomes
    // \$ here, which desktopValue then writes as \\$ in the file.
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        if (c == u'%')
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return desktopValue(quoted);
}

} // namespace

// Options may come before or after DIR and take their value from the next argument or after the
// first '=' of the same one, so --store-name=A=B gives "A=B". Each option is checked as it is
// read, and the first bad one ends the parse; a lone "-" counts as positional.
ParseResult ParseArguments(const QStringList &args)
{
    Options o;
    bool registersGiven = false;
    QStringList positional;
    auto fail = [](const QString &why) { return ParseResult{std::nullopt, why}; };
    for (int i = 0; i < args.size(); ++i) {
        QString a = args[i];
        QString value;
        bool inlineValue = false;
        // Only arguments starting with -- are split, so a DIR holding '=' stays whole.
        if (a.startsWith(QStringLiteral("--")) && a.contains(QLatin1Char('='))) {
            value = a.section(QLatin1Char('='), 1);
            a = a.section(QLatin1Char('='), 0, 0);
            inlineValue = true;
        }
        static const QStringList withValue = {QStringLiteral("--registers"), QStringLiteral("--pos"),
                                              QStringLiteral("--ftp-host"), QStringLiteral("--ftp-port"),
                                              QStringLiteral("--ftp-dir"), QStringLiteral("--store-name"),
                                              QStringLiteral("--program-dir")};
        // An inline value is not taken from the next argument; an option that needs a value but
        // ends the list is refused.
        if (withValue.contains(a) && !inlineValue) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("option %1 needs a value").arg(a));
            value = args[++i];
        }
        // --upgrade=anything does not match here and ends as an unknown option.
        if (a == u"--upgrade" && !inlineValue) {
            o.upgrade = true;
        } else if (a == u"--registers") {
            if (!isWholeNumber(value, 1, 4, o.registers))
                return fail(QStringLiteral("--registers: \"%1\" is not a number of registers from 1 to 4").arg(value));
            registersGiven = true;
        } else if (a == u"--pos") {
            if (!isIpv4(value))
                return fail(QStringLiteral("--pos: \"%1\" is not an IPv4 address (four numbers 0-255 with dots between)").arg(value));
            // Addresses are kept in the order given; the first is register 1.
            o.addresses << value;
        } else if (a == u"--ftp-host") {
            if (!isHostName(value))
                return fail(QStringLiteral("--ftp-host: \"%1\" is not a host name or address").arg(value));
            o.ftpHost = value;
        } else if (a == u"--ftp-port") {
            if (!isWholeNumber(value, 1, 65535, o.ftpPort))
                return fail(QStringLiteral("--ftp-port: \"%1\" is not a port from 1 to 65535").arg(value));
        } else if (a == u"--ftp-dir" || a == u"--store-name") {
            // Surrounding spaces are trimmed before the check, so a value of only spaces is
            // refused.
            const QString v = value.trimmed();
            if (v.isEmpty() || hasControl(v))
                return fail(QStringLiteral("%1: give a non-empty text on one line").arg(a));
            (a == u"--ftp-dir" ? o.ftpDir : o.storeName) = v;
        } else if (a == u"--program-dir") {
            if (value.isEmpty())
                return fail(QStringLiteral("--program-dir: give a folder"));
            o.programDir = value;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // The message shows the argument as typed, including any =value.
            return fail(QStringLiteral("unknown option %1").arg(args[i]));
        } else {
            positional << args[i];
        }
    }
    // Exactly one folder is needed; a second positional argument is an error rather than being
    // ignored.
    if (positional.size() != 1)
        return fail(positional.isEmpty() ? QStringLiteral("give the store folder DIR")
                                         : QStringLiteral("give one store folder, not %1").arg(positional.size()));
    if (positional[0].isEmpty() || hasControl(positional[0]))
        return fail(QStringLiteral("the store folder name must be one line of text"));
    o.storeDir = positional[0];
    // Without --registers, the count follows the addresses: two --pos give 2 registers, none gives
    // 1.
    if (!registersGiven)
        o.registers = qMax(1, int(o.addresses.size()));
    // Example: --registers 1 with two --pos fails here; --registers 4 with two --pos passes, and
    // registers 3 and 4 get no address.
    if (o.addresses.size() > o.registers)
        return fail(QStringLiteral("%1 register addresses (--pos) for %2 registers").arg(o.addresses.size()).arg(o.registers));
    // --upgrade writes no config.ini, so a setting option is refused with it; the scan looks at
    // the raw arguments, taking the name part of --name=value forms.
    if (o.upgrade) {
        static const QStringList settingOptions = {QStringLiteral("--registers"), QStringLiteral("--pos"),
                                                   QStringLiteral("--ftp-host"), QStringLiteral("--ftp-port"),
                                                   QStringLiteral("--ftp-dir"), QStringLiteral("--store-name")};
        for (const QString &a : args)
            if (settingOptions.contains(a.section(QLatin1Char('='), 0, 0)))
                return fail(QStringLiteral("--upgrade keeps config.ini as it is; %1 cannot be used with it")
                                .arg(a.section(QLatin1Char('='), 0, 0)));
    }
    return {o, QString()};
}

// Lines in order: [FTP] with Host, Port and Dir1, [Base] with Mag1_Name, then [Dir1_POS] only when
// addresses were given, and [POS] with NPOS. Each line is encoded on its own, so an unencodable
// character is reported together with its line.
std::optional<QByteArray> ConfigIni(const Options &o, QString *error)
{
    QStringList lines = {QStringLiteral("[FTP]"),
                         QStringLiteral("Host=") + (o.ftpHost.isEmpty() ? QString::fromLatin1(kDefaultFtpHost) : o.ftpHost),
                         QStringLiteral("Port=") + QString::number(o.ftpPort), QStringLiteral("Dir1=") + o.ftpDir,
                         QStringLiteral("[Base]"), QStringLiteral("Mag1_Name=") + o.storeName};
    if (!o.addresses.isEmpty()) {
        lines << QStringLiteral("[Dir1_POS]");
        // Keys are POS0 followed by the register number, so four registers give POS01 to POS04.
        for (int i = 0; i < o.addresses.size(); ++i)
            lines << QStringLiteral("POS0%1=%2").arg(i + 1).arg(o.addresses[i]);
    }
    lines << QStringLiteral("[POS]") << QStringLiteral("NPOS=") + QString::number(o.registers);
    QByteArray out;
    for (const QString &line : lines) {
        // A non-negative result is the index in line of the first character with no 1251 byte; a
        // negative one means the whole line was appended.
        const qsizetype bad = platform::encodeAppend(line, platform::CodePage::Win1251, out);
        // The message quotes the part after '='; a section line has no '=', so indexOf gives -1
        // and the whole line is quoted.
        if (bad >= 0) {
            if (error)
                *error = QStringLiteral("the character \"%1\" of \"%2\" has no place in code page 1251")
                             .arg(line.at(bad), line.mid(line.indexOf(QLatin1Char('=')) + 1));
            return std::nullopt;
        }
        // CR LF follows every line, the last one included.
        out += "\r\n";
    }
    return out;
}

// Every Path= and Exec= line of the program's entry is replaced, and either key is appended when
// absent; an entirely empty entry first gets a minimal [Desktop Entry] header. The folder is
// cleaned first, so "/srv/s/" gives Path=/srv/s and Exec="/srv/s/xr_interface.exe".
QByteArray StartupEntry(const QByteArray &programEntry, const QString &storeDir)
{
    const QString dir = QDir::cleanPath(storeDir);
    const QString path = QStringLiteral("Path=") + desktopValue(dir);
    const QString exec = QStringLiteral("Exec=") + execValue(dir + QLatin1Char('/') + ConsoleFile);
    QStringList lines = QString::fromUtf8(programEntry).split(QLatin1Char('\n'));
    // A trailing newline leaves an empty last element; dropping it keeps join from adding a blank
    // line before the final newline.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool pathSet = false, execSet = false;
    for (QString &line : lines) {
        if (line.startsWith(QStringLiteral("Path="))) {
            line = path;
            pathSet = true;
        } else if (line.startsWith(QStringLiteral("Exec="))) {
            line = exec;
            execSet = true;
        }
    }
    // Checked after the loop, so only an entry with no lines at all gets the default keys.
    if (lines.isEmpty())
        lines << QStringLiteral("[Desktop Entry]") << QStringLiteral("Type=Application")
              << QStringLiteral("Name=XR Report Interface") << QStringLiteral("Terminal=false");
    if (!pathSet)
        lines << path;
    if (!execSet)
        lines << exec;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Example: run from /usr/bin without the console there, it answers /opt/xr-report-interface; run
// from /tmp/r/usr/bin, it answers /tmp/r/opt/xr-report-interface.
QString DefaultProgramDir()
{
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(own + QLatin1Char('/') + ConsoleFile))
        return own;
    return QDir::cleanPath(own + QStringLiteral("/../../opt/xr-report-interface"));
}

namespace {

// One file for the store: its name relative to the store folder, its contents, and whether it gets
// mode 0755.
struct ProgramFile {
    QString name;
    QByteArray bytes;
    bool executable = false;
};

// What a new store is made of, undone when a later step fails.
class Undo {
public:
    // Folders and files are recorded in the order made; the destructor walks both lists backwards,
    // files first, so each folder this run made is empty again by the time rmdir reaches it.
    void folder(const QString &p) { folders_.push_back(p); }
    void file(const QString &p) { files_.push_back(p); }
    // Called once the store is complete; with both lists empty, the destructor removes nothing.
    void keep() { folders_.clear(), files_.clear(); }
    ~Undo()
    {
        for (auto it = files_.rbegin(); it != files_.rend(); ++it)
            QFile::remove(*it);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            QDir().rmdir(*it);
    }

private:
    std::vector<QString> folders_, files_;
};

bool holdsStore(const QString &dir, QString *mark)
{
    for (const QString &m : StoreMarks)
        if (QFileInfo::exists(dir + QLatin1Char('/') + m)) {
            *mark = m;
            return true;
        }
    return false;
}

// Reads the program files; false with the reason.
bool readProgramFiles(const QString &programDir, const QString &storeDir, std::vector<ProgramFile> &files,
                      QString *error)
{
    // Stops at the first unreadable file, with its path and the system's reason; the caller writes
    // nothing until every file is read.
    auto read = [&](const QString &name, QByteArray &bytes) {
        QFile f(programDir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2 (give the program folder with --program-dir)")
                         .arg(f.fileName(), f.errorString());
            return false;
        }
        bytes = f.readAll();
        return true;
    };
    // The list order is the console (executable), each text file, then the desktop entry rewritten
    // for this store; writeAll commits them in that order.
    ProgramFile console{ConsoleFile, {}, true};
    if (!read(ConsoleFile, console.bytes))
        return false;
    files.push_back(console);
    for (const QString &name : TextFiles) {
        ProgramFile t{name, {}, false};
        if (!read(name, t.bytes))
            return false;
        files.push_back(t);
    }
    ProgramFile entry{StartupEntryFile, {}, false};
    if (!read(StartupEntryFile, entry.bytes))
        return false;
    entry.bytes = StartupEntry(entry.bytes, storeDir);
    files.push_back(entry);
    return true;
}

// Writes every file beside its target first and moves them into place only when all
// are written, so an interrupted run leaves the old files or the new ones.
bool writeAll(const QString &storeDir, const std::vector<ProgramFile> &files, const QByteArray *config, Undo *undo,
              QTextStream &out, QTextStream &err, const QString &verb)
{
    // Each staged AtomicFile is kept alive in written until the commit loop reaches it.
    std::vector<std::unique_ptr<services::AtomicFile>> written;
    std::vector<QString> names;
    auto stage = [&](const QString &name, const QByteArray &bytes, bool executable) {
        auto f = std::make_unique<services::AtomicFile>(storeDir + QLatin1Char('/') + name);
        // Mode 0755 is set on the staged temporary file before commit; a failed chmod leaves
        // f->error() empty, which is why the message falls back to the permission text.
        const bool ok = f->open() && f->write(bytes) &&
                        (!executable || ::chmod(QFile::encodeName(f->temporaryName()).constData(), 0755) == 0);
        if (!ok) {
            err << "xr-store-init: cannot write " << f->fileName() << ": "
                << (f->error().isEmpty() ? QStringLiteral("permission change refused") : f->error()) << Qt::endl;
            return false;
        }
        written.push_back(std::move(f));
        names.push_back(name);
        return true;
    };
    // Program files are staged first and config.ini last; any staging failure returns before a
    // single commit.
    for (const ProgramFile &p : files)
        if (!stage(p.name, p.bytes, p.executable))
            return false;
    if (config && !stage(QStringLiteral("config.ini"), *config, false))
        return false;
    // A file goes on the undo list only once committed, so a later failure removes the files
    // already in place for a new store; in an upgrade undo is null, and the files already
    // committed stay.
    for (size_t i = 0; i < written.size(); ++i) {
        if (!written[i]->commit()) {
            err << "xr-store-init: cannot write " << written[i]->fileName() << ": " << written[i]->error() << Qt::endl;
            return false;
        }
        if (undo)
            undo->file(written[i]->fileName());
        out << verb << ' ' << written[i]->fileName() << Qt::endl;
    }
    return true;
}

} // namespace

// Everything that can fail without touching the disk, the checks, config.ini and reading the
// program files, is done before the first folder is made. The emptiness test counts hidden and
// system entries too.
int Run(const Options &o, QTextStream &out, QTextStream &err)
{
    // A relative DIR is resolved against the current folder and cleaned, so messages and the
    // Startup entry carry an absolute path.
    const QString store = QDir::cleanPath(QDir::current().absoluteFilePath(o.storeDir));
    const QString programDir = o.programDir.isEmpty() ? DefaultProgramDir() : o.programDir;
    const QFileInfo info(store);
    if (info.exists() && !info.isDir()) {
        err << "xr-store-init: " << store << " exists and is not a folder" << Qt::endl;
        return 1;
    }
    QString mark;
    // A missing folder holds no store; mark names what was found, for the refusal message.
    const bool isStore = info.exists() && holdsStore(store, &mark);

    if (o.upgrade) {
        if (!isStore) {
            err << "xr-store-init: " << store << " holds no store; run without --upgrade to make one" << Qt::endl;
            return 1;
        }
        std::vector<ProgramFile> files;
        QString why;
        if (!readProgramFiles(programDir, store, files, &why)) {
            err << "xr-store-init: " << why << Qt::endl;
            return 1;
        }
        // With no config and no undo, the tables, the mail and config.ini are left untouched.
        if (!writeAll(store, files, nullptr, nullptr, out, err, QStringLiteral("replaced")))
            return 1;
        out << "kept config.ini, the tables in base, the mail and everything else in " << store << Qt::endl;
        return 0;
    }

    if (isStore) {
        err << "xr-store-init: " << store << " already holds a store (" << mark
            << "); use --upgrade to replace only its program files" << Qt::endl;
        return 1;
    }
    if (info.exists() && !QDir(store).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        err << "xr-store-init: " << store << " is not empty; give a new or an empty folder" << Qt::endl;
        return 1;
    }
    QString why;
    const std::optional<QByteArray> config = ConfigIni(o, &why);
    if (!config) {
        err << "xr-store-init: " << why << Qt::endl;
        // Exit 2 rather than 1, because the text that cannot be encoded came from the arguments.
        return 2;
    }
    std::vector<ProgramFile> files;
    if (!readProgramFiles(programDir, store, files, &why)) {
        err << "xr-store-init: " << why << Qt::endl;
        return 1;
    }

    // From here on, every early return runs Undo's destructor, which removes what this run made.
    Undo undo;
    // The store folder and any missing parent, then the store's own folders.
    QStringList missing;
    // Walks up to the nearest existing path, prepending, so parents are made first: for /a/b/c
    // with only /a present, missing is /a/b then /a/b/c, and Undo later removes them child first.
    for (QString p = store; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString &p : missing) {
        if (!QDir().mkdir(p)) {
            err << "xr-store-init: cannot make the folder " << p << Qt::endl;
            return 1;
        }
        undo.folder(p);
    }
    // mkdir makes a single level, so StoreFolders must list mail before its subfolders.
    for (const QString &f : StoreFolders) {
        const QString p = hostPath(store, f);
        if (!QDir().mkdir(p)) {
            err << "xr-store-init: cannot make the folder " << p << Qt::endl;
            return 1;
        }
        undo.folder(p);
        out << "made " << p << Qt::endl;
    }
    // The optional was checked above, so dereferencing it is valid.
    if (!writeAll(store, files, &*config, &undo, out, err, QStringLiteral("wrote")))
        return 1;
    // The undo list is cleared only after every folder and file is in place.
    undo.keep();
    out << "store ready: start the console there with  cd " << store << " && ./" << ConsoleFile << Qt::endl;
    return 0;
}

} // namespace xr::storeinit
