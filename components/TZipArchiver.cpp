/*
 * Wraps libzip to build and read ZIP archives and reports every failure as an EZipError that
 * starts with the operation's name. In Create mode the archive is built in a memory buffer source,
 * and an AtomicFile for the target is opened at once. CloseArchive lets libzip finish the buffer,
 * copies it into the AtomicFile and commits it, or removes the target when nothing was added. In
 * Read mode ExtractFiles checks each matching entry's name, encryption, type and size against
 * per-entry and total limits, writes it through its own AtomicFile, and collects the entries it
 * skips with their reasons. Every other call needs OpenArchive first, and the file name cannot
 * change until CloseArchive.
 */
#include "TZipArchiver.h"

#include "AtomicFile.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString zipErrorText(int code, int sysErr)
{
    // Known libzip codes get the console's own texts; any other code falls back to libzip's
    // message.
    switch (code) {
    case ZIP_ER_NOENT: return QStringLiteral("файл не найден");
    case ZIP_ER_NOZIP: return QStringLiteral("файл не является ZIP-архивом");
    case ZIP_ER_INCONS: return QStringLiteral("архив повреждён");
    case ZIP_ER_CRC: return QStringLiteral("ошибка контрольной суммы, архив повреждён");
    case ZIP_ER_READ: return QStringLiteral("ошибка чтения файла");
    case ZIP_ER_WRITE: return QStringLiteral("ошибка записи файла");
    case ZIP_ER_OPEN: return QStringLiteral("файл невозможно открыть");
    case ZIP_ER_TMPOPEN: return QStringLiteral("невозможно создать временный файл");
    case ZIP_ER_RENAME: return QStringLiteral("невозможно переименовать временный файл");
    case ZIP_ER_MEMORY: return QStringLiteral("недостаточно памяти");
    case ZIP_ER_EXISTS: return QStringLiteral("такой элемент уже есть в архиве");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("метод сжатия не поддерживается");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("метод шифрования не поддерживается");
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("элемент зашифрован");
    default: break;
    }
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    // The saved errno goes into the message only for codes of the system kind.
    if (sysErr != 0 && zip_error_system_type(&err) == ZIP_ET_SYS)
        err.sys_err = sysErr;
    const QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}

QString zipErrorText(zip_error_t *err)
{
    return zipErrorText(zip_error_code_zip(err), zip_error_code_system(err));
}

// Windows-style mask: "*" any run of characters, "?" one character, case-insensitive.
bool maskMatches(QStringView mask, QStringView name)
{
    // Greedy matching that backtracks to the last star: starM and starN record where the star was
    // met and how much of the name it has taken so far, and on a mismatch the star takes one more
    // character. Example: "*.txt" against "a.txt" first lets the star take nothing, fails at 'a',
    // then lets it take "a", and the rest matches.
    qsizetype m = 0, n = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty remainder of the name.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

// The longest file name, in bytes, that a folder's file system takes.
qint64 longestNameIn(const QString &dir)
{
    // Asks the target folder itself; when the query fails, the compile-time NAME_MAX is used
    // instead.
    const long n = ::pathconf(QFile::encodeName(dir).constData(), _PC_NAME_MAX);
    return n > 0 ? qint64(n) : qint64(NAME_MAX);
}

// An entry that a Unix zip marks as a symbolic link, a folder or a device rather than
// a regular file (its data would be the link's target, not a file's content).
bool isLinkOrFolder(zip_t *za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0 || opsys != ZIP_OPSYS_UNIX)
        return false;
    // Unix entries keep their st_mode in the upper 16 bits of the external attributes; a zero type
    // counts as a regular file.
    const mode_t type = mode_t(attributes >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG;
}

bool maskMatchesAll(const QString &mask)
{
    // An empty mask and the two match-all masks extract everything without comparing names.
    return mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*");
}

// Closes a zip_file_t on every path.
struct ZipFileCloser {
    zip_file_t *f;
    ~ZipFileCloser()
    {
        if (f)
            zip_fclose(f);
    }
};

} // namespace

TZipArchiver::TZipArchiver() = default;

TZipArchiver::~TZipArchiver()
{
    if (za_)
        zip_discard(za_);
    dropCreated();
}

// Forgets the archive built in memory and drops its temporary file.
void TZipArchiver::dropCreated()
{
    if (built_) {
        // Releases the reference taken with zip_source_keep when the archive was opened.
        zip_source_free(built_);
        built_ = nullptr;
    }
    out_.reset();
}

namespace {
// The base name of the temporary files of an extraction (".zip.XXXXXX").
const QString kExtractTemporary = QStringLiteral(".zip");
// Size of each read when the finished archive is copied from memory into its file.
constexpr zip_uint64_t kCopyChunk = 256 * 1024;
} // namespace

void TZipArchiver::fail(const QString &op, const QString &what) const
{
    // Every error leaves through this exception; its text is the operation name, a colon and the
    // reason.
    throw EZipError(op + QStringLiteral(": ") + what);
}

void TZipArchiver::requireOpen(const QString &op) const
{
    if (!za_)
        fail(op, QStringLiteral("Архив не открыт"));
}

void TZipArchiver::SetFileName(const QString &path)
{
    if (za_)
        fail(QStringLiteral("FileName"), QStringLiteral("Это свойство нельзя изменять, если архив открыт"));
    fileName_ = path;
}

void TZipArchiver::SetBaseDir(const QString &dir) { baseDir_ = dir; }

void TZipArchiver::SetCompressionLevel(int level)
{
    // Only deflate levels 1 to 9 are accepted; any other level is refused and the one already set
    // is kept.
    if (level < 1 || level > 9)
        fail(QStringLiteral("CompressionLevel"), QStringLiteral("Недопустимый уровень сжатия: ") + QString::number(level));
    level_ = level;
}

// Negative limits become 0, and a limit of 0 lets only empty entries through.
void TZipArchiver::SetMaxEntrySize(qint64 bytes) { maxEntry_ = qMax<qint64>(0, bytes); }
void TZipArchiver::SetMaxTotalSize(qint64 bytes) { maxTotal_ = qMax<qint64>(0, bytes); }

QString TZipArchiver::hostBaseDir() const
{
    // Relative names are resolved against the base folder, or against the process's current folder
    // when none is set.
    return baseDir_.isEmpty() ? QDir::currentPath() : xr::platform::hostPath(baseDir_);
}

bool TZipArchiver::IsSafeEntryName(const QString &name)
{
    // Accepts only a bare file name: separators, a drive colon and control characters are refused,
    // both when adding and when extracting, so an entry always names one file directly in the base
    // folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

void TZipArchiver::OpenArchive(TOpenMode mode)
{
    const QString op = QStringLiteral("OpenArchive");
    if (za_)
        fail(op, QStringLiteral("Архив уже открыт"));
    if (fileName_.isEmpty())
        fail(op, QStringLiteral("Необходимо указать имя архива"));
    const QByteArray host = QFile::encodeName(xr::platform::hostPath(fileName_));
    int code = 0;
    // Create truncates any existing archive; Read opens read-only and has libzip check the
    // archive's consistency when it opens it.
    const int flags = mode == TOpenMode::Create ? (ZIP_CREATE | ZIP_TRUNCATE) : (ZIP_RDONLY | ZIP_CHECKCONS);
    if (mode == TOpenMode::Create) {
        // The archive is built in memory; its temporary file is made now, so that a
        // folder that cannot take the archive is known before anything is added.
        auto out = std::make_unique<xr::services::AtomicFile>(QFile::decodeName(host));
        if (!out->open())
            fail(op, QStringLiteral("Не могу открыть архив ") + fileName_ + QStringLiteral(": ") + out->error());
        zip_error_t err;
        zip_error_init(&err);
        // An empty in-memory source that libzip writes the archive into when it is closed.
        zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &err);
        zip_t *za = src ? zip_open_from_source(src, flags, &err) : nullptr;
        if (!za) {
            const QString text = zipErrorText(&err);
            zip_error_fini(&err);
            // No archive took the source, so it is freed here.
            if (src)
                zip_source_free(src);
            fail(op, QStringLiteral("Не могу открыть архив ") + fileName_ + QStringLiteral(": ") + text);
        }
        zip_error_fini(&err);
        zip_source_keep(src); // read back at CloseArchive, after libzip has let it go
        za_ = za;
        built_ = src;
        out_ = std::move(out);
        mode_ = mode;
        return;
    }
    // Checked first, so a missing or non-regular file gets a plain message rather than libzip's.
    if (!QFileInfo(QFile::decodeName(host)).isFile())
        fail(op, QStringLiteral("Не могу открыть архив ") + fileName_ + QStringLiteral(": файл не найден"));
    zip_t *za = zip_open(host.constData(), flags, &code);
    if (!za)
        fail(op, QStringLiteral("Не могу открыть архив ") + fileName_ + QStringLiteral(": ") + zipErrorText(code, errno));
    za_ = za;
    mode_ = mode;
}

void TZipArchiver::addBuffer(const QString &op, const QString &entryName, const QByteArray &data)
{
    requireOpen(op);
    // Entries can be added only to an archive that is being created.
    if (mode_ != TOpenMode::Create)
        fail(op, QStringLiteral("Архив открыт только для чтения"));
    if (!IsSafeEntryName(entryName))
        fail(op, QStringLiteral("Недопустимое имя элемента: ") + entryName);
    if (data.size() > maxEntry_)
        fail(op, QStringLiteral("Файл ") + entryName + QStringLiteral(" слишком велик"));
    // libzip takes ownership of a malloc'ed copy; an empty entry has no buffer at all
    // (libzip would not free one of length 0).
    void *copy = nullptr;
    if (!data.isEmpty()) {
        copy = std::malloc(size_t(data.size()));
        if (!copy)
            fail(op, QStringLiteral("недостаточно памяти"));
        std::memcpy(copy, data.constData(), size_t(data.size()));
    }
    // The free flag is set only for a real copy, so libzip frees that copy together with the
    // source.
    zip_source_t *src = zip_source_buffer(za_, copy, zip_uint64_t(data.size()), copy ? 1 : 0);
    if (!src) {
        // The source was not made, so the copy is still freed here.
        std::free(copy);
        fail(op, zipErrorText(zip_get_error(za_)));
    }
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t idx = zip_file_add(za_, name.constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        // zip_file_add failed and did not take the source, so it is freed here.
        zip_source_free(src);
        fail(op, entryName + QStringLiteral(": ") + zipErrorText(zip_get_error(za_)));
    }
    // Each entry is deflated at the level that is set when the entry is added.
    if (zip_set_file_compression(za_, zip_uint64_t(idx), ZIP_CM_DEFLATE, zip_uint32_t(level_)) != 0)
        fail(op, entryName + QStringLiteral(": ") + zipErrorText(zip_get_error(za_)));
}

void TZipArchiver::AddFile(const QString &name)
{
    const QString op = QStringLiteral("AddFile");
    requireOpen(op);
    // The entry gets the file's bare name, while the file itself is looked up from the base
    // folder, with backslashes turned into slashes.
    const QString bare = xr::platform::fileNameOf(name);
    const QString path = QDir(hostBaseDir()).filePath(QString(name).replace(u'\\', u'/'));
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        fail(op, QStringLiteral("Не могу прочитать файл ") + name);
    if (f.size() > maxEntry_)
        fail(op, QStringLiteral("Файл ") + name + QStringLiteral(" слишком велик"));
    // At most one byte past the limit is read, so a file that grew after the size check is refused
    // by addBuffer instead of being read whole.
    const QByteArray data = f.read(maxEntry_ + 1);
    if (f.error() != QFileDevice::NoError)
        fail(op, QStringLiteral("Не могу прочитать файл ") + name);
    addBuffer(op, bare, data);
}

void TZipArchiver::AddData(const QString &entryName, const QByteArray &data)
{
    addBuffer(QStringLiteral("AddData"), entryName, data);
}

QVector<TZipArchiver::TEntryInfo> TZipArchiver::Entries() const
{
    requireOpen(QStringLiteral("Entries"));
    QVector<TEntryInfo> out;
    // Entries that libzip cannot stat are left out, so a position in the list is not always the
    // entry's index in the archive.
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue; // deleted or unreadable entry
        TEntryInfo e;
        // A field that libzip did not fill reads as an empty name or a size of zero.
        e.Name = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name) : QString();
        e.Size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.Encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        out.append(e);
    }
    return out;
}

QStringList TZipArchiver::EntryNames() const
{
    QStringList names;
    for (const TEntryInfo &e : Entries())
        names << e.Name;
    return names;
}

TZipArchiver::TExtractResult TZipArchiver::ExtractFiles(const QString &mask)
{
    const QString op = QStringLiteral("ExtractFiles");
    requireOpen(op);
    if (mode_ != TOpenMode::Read)
        fail(op, QStringLiteral("Архив открыт для записи"));
    const QString dir = hostBaseDir();
    if (!QFileInfo(dir).isDir())
        fail(op, QStringLiteral("Не найдена папка ") + baseDir_);

    TExtractResult result;
    qint64 total = 0;
    // Names whose encoded length is over the folder's limit are skipped rather than failing the
    // whole run.
    const qint64 longestName = longestNameIn(dir);
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (!maskMatchesAll(mask) && !maskMatches(mask, name))
            continue;
        // A skip adds the entry to the result and moves on to the next entry; only a failure to
        // write into the folder ends the whole extraction with an exception.
        auto skip = [&](const QString &reason) { result.Skipped.append({name, reason}); };
        const QString badName = QStringLiteral("недопустимое имя");
        if (!IsSafeEntryName(name) || QFile::encodeName(name).size() > longestName) {
            skip(badName);
            continue;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            skip(QStringLiteral("элемент зашифрован"));
            continue;
        }
        if (isLinkOrFolder(za_, zip_uint64_t(i))) {
            skip(QStringLiteral("элемент не является файлом"));
            continue;
        }
        // An unknown size is treated as too large.
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        if (size < 0 || size > maxEntry_) {
            skip(QStringLiteral("слишком большой элемент"));
            continue;
        }
        // The total counts only the entries extracted so far, so skipping a large entry does not
        // stop smaller ones after it. Example: with a limit of 100 and entries of 60, 50 and 30
        // bytes, the first and third are extracted.
        if (total + size > maxTotal_) {
            skip(QStringLiteral("превышен общий размер распаковки"));
            continue;
        }

        zip_file_t *zf = zip_fopen_index(za_, zip_uint64_t(i), 0);
        // Closes the entry when the loop continues or an exception leaves it.
        ZipFileCloser closer{zf};
        if (!zf) {
            skip(zipErrorText(zip_get_error(za_)));
            continue;
        }
        // Named after a short base of its own: the entry's name may be as long as the
        // folder takes.
        xr::services::AtomicFile out(QDir(dir).filePath(name), kExtractTemporary);
        out.setSyncOnCommit(false); // working files
        if (!out.open())
            fail(op, QStringLiteral("Не могу записать файл в папку ") + baseDir_ + QStringLiteral(": ") + out.error());
        char buf[64 * 1024];
        qint64 got = 0;
        QString bad;
        for (;;) {
            const zip_int64_t r = zip_fread(zf, buf, sizeof buf);
            if (r < 0) {
                bad = zipErrorText(zip_file_get_error(zf));
                break;
            }
            if (r == 0)
                break;
            got += r;
            if (got > size) { // more data than the archive declares
                bad = QStringLiteral("архив повреждён");
                break;
            }
            if (!out.write(buf, r))
                fail(op, QStringLiteral("Не могу записать файл ") + name + QStringLiteral(": ") + out.error());
        }
        // Fewer bytes than the archive declares also count as damage.
        if (bad.isEmpty() && got != size)
            bad = QStringLiteral("архив повреждён");
        if (!bad.isEmpty()) {
            skip(bad);
            continue; // the temporary file is removed
        }
        if (!out.commit()) {
            if (out.systemError() == ENAMETOOLONG) { // the folder's path and the name together
                skip(badName);
                continue;
            }
            fail(op, QStringLiteral("Не могу записать файл ") + name + QStringLiteral(": ") + out.error());
        }
        // Only a committed entry counts toward the total limit.
        total += size;
        result.Extracted << name;
    }
    return result;
}

void TZipArchiver::CloseArchive()
{
    const QString op = QStringLiteral("CloseArchive");
    requireOpen(op);
    // za_ is cleared first, so the archive counts as closed whatever happens below, and a second
    // CloseArchive reports that no archive is open.
    zip_t *za = za_;
    za_ = nullptr;
    if (mode_ == TOpenMode::Read) {
        // An archive opened for reading is dropped without writing anything.
        zip_discard(za);
        return;
    }
    // Counted before zip_close, which frees the handle when it succeeds.
    const bool empty = zip_get_num_entries(za, 0) == 0;
    // On failure zip_close leaves the handle open, so its error is read and the handle is then
    // discarded; the temporary file is dropped and nothing is committed.
    if (zip_close(za) != 0) {
        const QString text = zipErrorText(zip_get_error(za));
        zip_discard(za);
        dropCreated();
        fail(op, QStringLiteral("Не могу записать архив ") + fileName_ + QStringLiteral(": ") + text);
    }
    if (empty) { // no archive at all, not even an old one of that name
        const QString target = out_->fileName();
        dropCreated();
        QFile::remove(target);
        return;
    }
    // The finished archive goes from memory into its temporary file, then into place.
    QString problem;
    // zip_source_keep kept this source alive, so it can be reopened for reading after zip_close
    // released libzip's reference.
    if (zip_source_open(built_) != 0) {
        problem = zipErrorText(zip_source_error(built_));
    } else {
        std::unique_ptr<char[]> buf(new char[kCopyChunk]);
        for (;;) {
            const zip_int64_t n = zip_source_read(built_, buf.get(), kCopyChunk);
            if (n < 0) {
                problem = zipErrorText(zip_source_error(built_));
                break;
            }
            if (n == 0)
                break;
            if (!out_->write(buf.get(), n)) {
                problem = out_->error();
                break;
            }
        }
        zip_source_close(built_);
    }
    // Committed only when the whole buffer was copied; otherwise dropCreated discards the
    // temporary file without a commit.
    if (problem.isEmpty() && !out_->commit())
        problem = out_->error();
    dropCreated();
    if (!problem.isEmpty())
        fail(op, QStringLiteral("Не могу записать архив ") + fileName_ + QStringLiteral(": ") + problem);
}
