// TZipArchiver: packages that outside tools accept, and extraction that never
// writes outside its folder, into subfolders, or half a file.
#include "TZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ExternalTools.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QIODevice::Truncate empties an existing file first, so a shorter write leaves no old tail. A
// failed ASSERT_TRUE here returns only from this helper, not from the calling test.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// An archive written by libzip directly (entries stored), with whatever entry names the test wants.
void writeRawZip(const QString &path, const QVector<QPair<QByteArray, QByteArray>> &entries)
{
    int err = 0;
    // err receives libzip's error code when opening fails. ZIP_TRUNCATE discards any archive
    // already at the path, so each call builds the archive from these entries alone.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, data] : entries) {
        zip_source_t *src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_NE(src, nullptr);
        // A negative index means libzip refused the entry, for example a duplicate name. The name
        // is printed so the failing entry is visible.
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(idx, 0) << name.constData();
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0); // data stays findable
    }
    // zip_close is where libzip writes the archive to disk. A nonzero result means no usable file
    // was produced.
    ASSERT_EQ(zip_close(za), 0);
}

// Files left in a folder, hidden ones included (a leftover temporary file is hidden).
QStringList filesIn(const QString &dir)
{
    // Subfolders, links and dot-files all count, so a stray folder or hidden temporary makes a
    // comparison fail. Sorting removes any dependence on directory order.
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}


// Each test gets a fresh temporary folder that is deleted afterwards. SetUp stops the test before
// it runs if the folder could not be made.
class ZipTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString &name) const { return tmp.filePath(name); }
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
};

// Returns 10240 bytes where byte i is i*7 mod 256; for example, i=37 gives 259 mod 256 = 3.
// Because 7 is odd, every run of 256 bytes holds every byte value, zero, CR and LF included. Any
// text-mode translation or cut at a zero byte would therefore change the data.
QByteArray binaryPattern()
{
    QByteArray b;
    for (int i = 0; i < 256 * 40; ++i)
        b.append(char(i * 7 % 256));
    return b;
}

TEST_F(ZipTest, RoundTripKeepsEntriesInOrderAndPassesOutsideTools)
{
    QDir().mkpath(path("src"));
    const QByteArray subject = QByteArray("\xD2\xE5\xEC\xE0\r\n"); // "Тема" in 1251
    const QByteArray rtf = QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'d2\\'e5\\'ea\\'f1\\'f2\\par}\r\n").repeated(200);
    writeAll(path("src/them.txt"), subject);
    writeAll(path("src/text.rtf"), rtf);

    TZipArchiver z;
    z.SetFileName(path("messg00001.zip"));
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.SetBaseDir(path("src"));
    z.AddFile("them.txt");
    z.AddFile("text.rtf");
    z.AddData("include.xls", binaryPattern());
    z.CloseArchive();
    EXPECT_FALSE(z.IsOpen());

    // unzip -t checks the CRC of every entry, and exit code 0 means all passed. zipinfo -1 prints
    // one name per line in central directory order, which checks that entries keep the order they
    // were added in.
    const ToolResult test = RunTool("unzip", {"-t", path("messg00001.zip")});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const ToolResult list = RunTool("zipinfo", {"-1", path("messg00001.zip")});
    EXPECT_EQ(list.out, "them.txt\ntext.rtf\ninclude.xls\n");

    TZipArchiver r;
    r.SetFileName(path("messg00001.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    const auto entries = r.Entries();
    ASSERT_EQ(entries.size(), 3);
    // Index 1 is text.rtf because Entries keeps the order of addition.
    EXPECT_EQ(entries[1].Size, rtf.size());
    EXPECT_LT(entries[1].CompressedSize, entries[1].Size / 4); // deflated
    QDir().mkpath(path("out"));
    writeAll(path("out/them.txt"), "old content that must be replaced");
    r.SetBaseDir(path("out"));
    const auto res = r.ExtractFiles("*.*");
    r.CloseArchive();
    EXPECT_EQ(res.Extracted, QStringList({"them.txt", "text.rtf", "include.xls"}));
    EXPECT_TRUE(res.Skipped.isEmpty());
    EXPECT_EQ(readAll(path("out/them.txt")), subject);
    EXPECT_EQ(readAll(path("out/text.rtf")), rtf);
    EXPECT_EQ(readAll(path("out/include.xls")), binaryPattern());
    EXPECT_EQ(filesIn(path("out")), QStringList({"include.xls", "text.rtf", "them.txt"}));
}

// What the receiving side relies on: deflate at the maximum level, bare names at the
// root, plain ZIP without Zip64 records or extra fields.
TEST_F(ZipTest, PackagesAreDeflatedAtTheMaximumLevelWithoutZip64)
{
    QDir().mkpath(path("temp/sub"));
    writeAll(path("temp/them.txt"), "\xD2\xE5\xEC\xE0\r\n");
    writeAll(path("temp/sub/text.rtf"), QByteArray("{\\rtf1 body\\par}").repeated(100));
    TZipArchiver z;
    // The default level is checked before any archive is opened, so it does not depend on
    // OpenArchive.
    EXPECT_EQ(z.CompressionLevel(), 9) << "maximum by default";
    z.SetFileName(path("temp/messg00001.zip"));
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.SetBaseDir(path("temp"));
    z.AddFile("them.txt");
    z.AddFile("sub\\text.rtf"); // stored under its bare name
    z.AddData("include.xls", QByteArray());
    z.CloseArchive();

    const ToolResult info = RunTool("zipinfo", {path("temp/messg00001.zip")});
    const QStringList lines = info.out.split('\n', Qt::SkipEmptyParts);
    QStringList entries;
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(' ');
        // In zipinfo's default listing a file entry has nine fields and starts with a permission
        // string. Field 5 is the method, where "defX" marks deflate at maximum, and field 8 is the
        // name.
        if (f.size() == 9 && f[0].startsWith('-')) {
            EXPECT_EQ(f[5], "defX") << "deflate, maximum compression: " << line.toStdString();
            entries << f[8];
        }
    }
    EXPECT_EQ(entries, QStringList({"them.txt", "text.rtf", "include.xls"})) << info.out.toStdString();
    const ToolResult verbose = RunTool("zipinfo", {"-v", path("temp/messg00001.zip")});
    // zipinfo -v reports the extra field length once per entry, so three zero counts means none of
    // the three entries has one.
    EXPECT_EQ(verbose.out.count("length of extra field:                          0 bytes"), 3)
        << verbose.out.toStdString();

    // No Zip64 end record or locator, and no extra field in any header.
    const QByteArray bytes = readAll(path("temp/messg00001.zip"));
    // These two signatures mark the Zip64 end-of-central-directory record and its locator.
    EXPECT_FALSE(bytes.contains(QByteArray("PK\x06\x06", 4)));
    EXPECT_FALSE(bytes.contains(QByteArray("PK\x06\x07", 4)));
    // Reads a little-endian 16-bit value.
    auto le16 = [&](qsizetype at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    int headers = 0;
    // Each central directory header starts with the signature, and its extra field length sits at
    // byte offset 30. The search resumes 4 bytes after each match and counts the headers it finds.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4), ++headers)
        EXPECT_EQ(le16(at + 30), 0) << "central header extra field at " << at;
    EXPECT_EQ(headers, 3);
    EXPECT_EQ(RunTool("unzip", {"-t", path("temp/messg00001.zip")}).exitCode, 0);
}

TEST_F(ZipTest, ReadsPackagesMadeByZip)
{
    QDir().mkpath(path("src"));
    QDir().mkpath(path("out"));
    writeAll(path("src/them.txt"), "subject\r\n");
    writeAll(path("src/text.rtf"), QByteArray("{\\rtf1 x\\par}").repeated(50));
    QProcess zip;
    zip.setWorkingDirectory(path("src"));
    // The external zip runs inside src, so the names are stored without folders. -9 requests
    // maximum compression.
    zip.start("zip", {"-q", "-9", path("messg00042.zip"), "them.txt", "text.rtf"});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);

    TZipArchiver r;
    r.SetFileName(path("messg00042.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("out"));
    EXPECT_EQ(r.ExtractFiles("*.*").Extracted, QStringList({"them.txt", "text.rtf"}));
    r.CloseArchive();
    EXPECT_EQ(readAll(path("out/text.rtf")), readAll(path("src/text.rtf")));
}

TEST_F(ZipTest, AFailedCloseLeavesNoPackageAndNoTemporaryFile)
{
    QDir().mkpath(path("temp"));
    TZipArchiver z;
    z.SetFileName(path("temp/messg00001.zip"));
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.AddData("them.txt", "x");
    // The target folder no longer exists, so writing the package at close must fail.
    ASSERT_TRUE(QDir(path("temp")).removeRecursively()); // the folder is gone before the close
    try {
        z.CloseArchive();
        FAIL() << "closing into a missing folder succeeded";
    } catch (const EZipError &e) {
        // The message begins with the method name, which shows where the failure came from.
        EXPECT_TRUE(e.Message().startsWith("CloseArchive: Не могу записать архив ")) << e.what();
    }
    EXPECT_FALSE(z.IsOpen());
    // The whole temporary folder must be empty: no package and no leftover temporary.
    EXPECT_EQ(filesIn(tmp.path()), QStringList());
}

TEST_F(ZipTest, WindowsStylePathsResolveAgainstTheCurrentFolder)
{
    // The composer builds "temp\\messgNNNNN.zip" from "temp\\"; the mailbox extracts into
    // the program folder + "\\temp\\".
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    QDir().mkpath("temp");
    QDir().mkpath("out");
    writeAll("temp/them.txt", "subject\r\n");
    TZipArchiver z;
    z.SetFileName("temp\\messg00001.zip");
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.SetBaseDir("temp\\");
    z.AddFile("them.txt");
    z.CloseArchive();

    TZipArchiver r;
    r.SetFileName("temp\\messg00001.zip");
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    // The base folder mixes '/' and '\\' separators, and it must still resolve to tmp/out.
    r.SetBaseDir(tmp.path() + "/\\out\\");
    const auto res = r.ExtractFiles("*.*");
    QDir::setCurrent(before);
    EXPECT_EQ(res.Extracted, QStringList({"them.txt"}));
    EXPECT_EQ(readAll(path("out/them.txt")), "subject\r\n");
}

TEST_F(ZipTest, CreateReplacesAnExistingFileOnlyWhenClosed)
{
    writeAll(path("a.zip"), "not an archive at all");
    TZipArchiver z;
    z.SetFileName(path("a.zip"));
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.AddData("x.txt", "x");
    // Until CloseArchive the existing file is left as it was, so a reader never sees a
    // half-written package.
    EXPECT_EQ(readAll(path("a.zip")), "not an archive at all"); // nothing half-written yet
    // Renaming an open archive is refused.
    EXPECT_THROW(z.SetFileName(path("b.zip")), EZipError);
    z.CloseArchive();
    EXPECT_EQ(RunTool("zipinfo", {"-1", path("a.zip")}).out, "x.txt\n");
    // After closing only a.zip remains, so the temporary used for writing is gone.
    EXPECT_EQ(filesIn(tmp.path()), QStringList({"a.zip"}));
}

TEST_F(ZipTest, AddingRefusesMissingFilesUnsafeNamesAndReadOnlyArchives)
{
    TZipArchiver z;
    z.SetFileName(path("a.zip"));
    z.SetBaseDir(tmp.path());
    // Adding before OpenArchive is refused.
    EXPECT_THROW(z.AddFile("them.txt"), EZipError); // not open
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    try {
        z.AddFile("them.txt");
        FAIL() << "a missing file was added";
    } catch (const EZipError &e) {
        // The message starts with the method name and names the missing file.
        EXPECT_TRUE(e.Message().startsWith("AddFile: ")) << e.what();
        EXPECT_TRUE(e.Message().contains("them.txt")) << e.what();
    }
    // A name with a parent step or a folder separator is refused, as is a second entry with the
    // same name.
    EXPECT_THROW(z.AddData("../x.txt", "x"), EZipError);
    EXPECT_THROW(z.AddData("sub/x.txt", "x"), EZipError);
    z.AddData("x.txt", "x");
    EXPECT_THROW(z.AddData("x.txt", "again"), EZipError);
    z.CloseArchive();

    TZipArchiver r;
    r.SetFileName(path("a.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    EXPECT_THROW(r.AddData("y.txt", "y"), EZipError);
    EXPECT_EQ(r.EntryNames(), QStringList({"x.txt"}));
}

TEST_F(ZipTest, CraftedNamesAreNeverExtractedOutsideOrIntoSubfolders)
{
    // The names cover a parent step, an absolute path, a subfolder, backslash and drive forms, a
    // bare "..", and a folder entry. Only ok.txt is a plain name.
    const QVector<QPair<QByteArray, QByteArray>> entries = {
        {"../evil.txt", "evil"},  {"/abs.txt", "abs"},       {"sub/x.txt", "sub"},
        {"..\\evil2.txt", "e2"},  {"c:evil3.txt", "e3"},     {"..", "dots"},
        {"sub/", ""},             {"ok.txt", "fine"},
    };
    writeRawZip(path("crafted.zip"), entries);
    QDir().mkpath(path("store/temp"));

    TZipArchiver r;
    r.SetFileName(path("crafted.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("store/temp"));
    const auto res = r.ExtractFiles();
    r.CloseArchive();

    EXPECT_EQ(res.Extracted, QStringList({"ok.txt"}));
    QStringList skipped;
    for (const auto &s : res.Skipped)
        skipped << s.Name;
    // Skipped entries are reported in archive order with their names exactly as stored.
    EXPECT_EQ(skipped, QStringList({"../evil.txt", "/abs.txt", "sub/x.txt", "..\\evil2.txt", "c:evil3.txt", "..", "sub/"}));
    EXPECT_EQ(filesIn(path("store/temp")), QStringList({"ok.txt"}));
    EXPECT_EQ(filesIn(path("store")), QStringList({"temp"}));
    EXPECT_EQ(filesIn(tmp.path()), QStringList({"crafted.zip", "store"}));
    EXPECT_FALSE(QFile::exists("/abs.txt"));
}

TEST_F(ZipTest, LinksAndFoldersAreNotExtracted)
{
    // Entries marked by a Unix zip as a symbolic link (its data is the target path) and
    // as a folder, beside ordinary files with and without Unix attributes.
    int err = 0;
    // Attributes are set on each entry directly with libzip, because TZipArchiver writes none of
    // these.
    zip_t *za = zip_open(QFile::encodeName(path("a.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    const struct {
        const char *name, *data;
        zip_uint8_t opsys;
        zip_uint32_t mode;
    } entries[] = {
        {"text.rtf", "/etc/passwd", ZIP_OPSYS_UNIX, S_IFLNK | 0777},
        {"include.xls", "", ZIP_OPSYS_UNIX, S_IFDIR | 0755},
        {"them.txt", "subject", ZIP_OPSYS_UNIX, S_IFREG | 0644},
        {"dos.txt", "dos", ZIP_OPSYS_DOS, 0},
    };
    for (const auto &e : entries) {
        zip_source_t *src = zip_source_buffer(za, e.data, strlen(e.data), 0);
        const zip_int64_t idx = zip_file_add(za, e.name, src, 0);
        ASSERT_GE(idx, 0);
        // A Unix mode sits in the upper 16 bits of the external attributes, hence the shift. opsys
        // tells readers how to read those bits.
        zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, e.opsys, e.mode << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
    QDir().mkpath(path("out"));

    TZipArchiver r;
    r.SetFileName(path("a.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("out"));
    const auto res = r.ExtractFiles();
    // The entry with DOS attributes of 0 counts as an ordinary file and is extracted. The link and
    // the folder entry are both skipped.
    EXPECT_EQ(res.Extracted, QStringList({"them.txt", "dos.txt"}));
    ASSERT_EQ(res.Skipped.size(), 2);
    EXPECT_EQ(res.Skipped[0].Name, "text.rtf");
    EXPECT_EQ(res.Skipped[1].Name, "include.xls");
    EXPECT_EQ(filesIn(path("out")), QStringList({"dos.txt", "them.txt"}));
}

TEST_F(ZipTest, DamagedOrMissingArchivesGiveAClearError)
{
    // An empty file is written first, then Create replaces it with a real archive.
    writeAll(path("good.zip"), QByteArray());
    {
        TZipArchiver z;
        z.SetFileName(path("good.zip"));
        z.OpenArchive(TZipArchiver::TOpenMode::Create);
        z.AddData("text.rtf", QByteArray("{\\rtf1 hello}").repeated(500));
        z.CloseArchive();
    }
    const QByteArray good = readAll(path("good.zip"));
    // The good archive must be large enough that cutting it in half removes real structure.
    ASSERT_GT(good.size(), 100);

    struct Case {
        const char *name;
        QByteArray content;
        bool create;
    };
    // The cases are an empty file, data that repeats a local header signature without being an
    // archive, half of a valid archive, and a file that was never written.
    const Case cases[] = {
        {"empty.zip", QByteArray(), true},
        {"garbage.zip", QByteArray("PK\x03\x04 this is not really a zip file").repeated(10), true},
        {"truncated.zip", good.left(good.size() / 2), true},
        {"missing.zip", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.create)
            writeAll(path(c.name), c.content);
        TZipArchiver r;
        r.SetFileName(path(c.name));
        try {
            r.OpenArchive(TZipArchiver::TOpenMode::Read);
            FAIL() << "opened a damaged archive";
        } catch (const EZipError &e) {
            EXPECT_TRUE(e.Message().startsWith("OpenArchive: Не могу открыть архив ")) << e.what();
            EXPECT_TRUE(e.Message().contains(c.name)) << e.what();
        }
        // A failed open leaves the archiver closed, so ExtractFiles also throws.
        EXPECT_FALSE(r.IsOpen());
        EXPECT_THROW(r.ExtractFiles(), EZipError);
    }
}

TEST_F(ZipTest, DamagedEntryDataIsSkippedWithoutLeavingAPartialFile)
{
    // Stored (uncompressed) entries, so the test knows where the data lies.
    const QByteArray first(3000, 'A');
    const QByteArray second(3000, 'B');
    writeRawZip(path("a.zip"), {{"first.txt", first}, {"second.txt", second}});
    QByteArray bytes = readAll(path("a.zip"));
    // The run of 'A' exists only in first.txt's stored data, so pos lies inside that entry.
    const qsizetype pos = bytes.indexOf(QByteArray(100, 'A'));
    ASSERT_GE(pos, 0);
    // Offset 1500 falls in the middle of the 3000 data bytes, leaving the headers intact. The
    // damage is found only when the entry is read.
    bytes[pos + 1500] = 'Z'; // the checksum of first.txt no longer matches
    writeAll(path("a.zip"), bytes);
    QDir().mkpath(path("out"));

    TZipArchiver r;
    r.SetFileName(path("a.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("out"));
    const auto res = r.ExtractFiles();
    EXPECT_EQ(res.Extracted, QStringList({"second.txt"}));
    ASSERT_EQ(res.Skipped.size(), 1);
    EXPECT_EQ(res.Skipped[0].Name, "first.txt");
    // The damaged entry leaves no partial file, and the entry after it is still extracted in full.
    EXPECT_EQ(filesIn(path("out")), QStringList({"second.txt"}));
    EXPECT_EQ(readAll(path("out/second.txt")), second);
}

TEST_F(ZipTest, SizeBoundsRefuseEntriesWhole)
{
    writeRawZip(path("a.zip"), {{"big.bin", QByteArray(2000, 'x')}, {"one.txt", QByteArray(600, '1')},
                                {"two.txt", QByteArray(600, '2')}, {"three.txt", QByteArray(300, '3')}});
    QDir().mkpath(path("out"));
    TZipArchiver r;
    r.SetFileName(path("a.zip"));
    // Both bounds are 1000 bytes. big.bin (2000) is over the entry bound. one.txt brings the total
    // to 600. two.txt would make it 1200 and is skipped. three.txt brings it to 900 and fits. A
    // refused entry therefore does not count toward the total.
    r.SetMaxEntrySize(1000);
    r.SetMaxTotalSize(1000);
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("out"));
    const auto res = r.ExtractFiles();
    // big.bin is over the entry bound; two.txt would take the total over its bound.
    EXPECT_EQ(res.Extracted, QStringList({"one.txt", "three.txt"}));
    ASSERT_EQ(res.Skipped.size(), 2);
    EXPECT_EQ(res.Skipped[0].Name, "big.bin");
    EXPECT_EQ(res.Skipped[1].Name, "two.txt");
    EXPECT_EQ(filesIn(path("out")), QStringList({"one.txt", "three.txt"}));
}

TEST_F(ZipTest, MaskSelectsEntriesCaseInsensitively)
{
    writeRawZip(path("a.zip"), {{"them.txt", "t"}, {"text.rtf", "r"}, {"include.xls", "x"}, {"README", "n"}});
    struct Case {
        const char *mask;
        QStringList expected;
    };
    // "*.*" also matches README, which has no dot. "*.RTF" shows matching ignores case, and '?'
    // stands for one character.
    const Case cases[] = {
        {"*.*", {"them.txt", "text.rtf", "include.xls", "README"}},
        {"*.RTF", {"text.rtf"}},
        {"t*.*", {"them.txt", "text.rtf"}},
        {"th?m.txt", {"them.txt"}},
        {"*.doc", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        // Each case extracts into its own new folder, so files from earlier cases do not
        // interfere.
        QTemporaryDir out;
        TZipArchiver r;
        r.SetFileName(path("a.zip"));
        r.OpenArchive(TZipArchiver::TOpenMode::Read);
        r.SetBaseDir(out.path());
        EXPECT_EQ(r.ExtractFiles(c.mask).Extracted, c.expected);
    }
}

TEST_F(ZipTest, ExtractionReplacesALinkInsteadOfWritingThroughIt)
{
    writeRawZip(path("a.zip"), {{"text.rtf", "new body"}});
    writeAll(path("victim.txt"), "precious");
    QDir().mkpath(path("out"));
    // out/text.rtf is made a symbolic link to victim.txt before extraction.
    ASSERT_TRUE(QFile::link(path("victim.txt"), path("out/text.rtf")));

    TZipArchiver r;
    r.SetFileName(path("a.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("out"));
    r.ExtractFiles();
    // The link itself must be replaced by a regular file, and its target left unchanged.
    EXPECT_EQ(readAll(path("victim.txt")), "precious");
    EXPECT_FALSE(QFileInfo(path("out/text.rtf")).isSymLink());
    EXPECT_EQ(readAll(path("out/text.rtf")), "new body");
}

} // namespace

TEST_F(ZipTest, TemporariesOfAKilledWriteGoWithTheNextAndNothingElse)
{
    QDir().mkpath(path("temp"));
    QDir().mkpath(path("out"));
    // Left by a package write killed half-way (this archiver's or libzip's, one pattern)
    // and by an extraction killed half-way.
    const QStringList stale{"temp/messg00042.zip.a1B2c3", "temp/messg00042.zip.Zz9Zz9", "out/.zip.x1Y2z3"};
    // Not the archiver's, or not of this package.
    const QStringList others{"temp/messg00041.zip.a1B2c3", "temp/messg00042.zip.tmp", "temp/messg00042.zip.abcdefg",
                             "temp/them.txt", "out/.zipAbCdEf", "out/text.rtf.a1B2c3"};
    for (const QString &name : stale + others)
        writeAll(path(name), "left");

    TZipArchiver z;
    z.SetFileName(path("temp/messg00042.zip"));
    z.OpenArchive(TZipArchiver::TOpenMode::Create);
    z.AddData("them.txt", "subject");
    // Another archiver writing the same name meanwhile: the temporary in use is not stale.
    TZipArchiver second;
    second.SetFileName(path("temp/messg00042.zip"));
    // second closes while z is still open, so z's temporary must survive second's cleanup.
    second.OpenArchive(TZipArchiver::TOpenMode::Create);
    second.AddData("text.rtf", "body");
    second.CloseArchive();
    z.CloseArchive();
    EXPECT_EQ(filesIn(path("temp")), (QStringList{"messg00041.zip.a1B2c3", "messg00042.zip", "messg00042.zip.abcdefg",
                                                  "messg00042.zip.tmp", "them.txt"}));
    // z closes last, so its content replaces second's package.
    EXPECT_EQ(RunTool("zipinfo", {"-1", path("temp/messg00042.zip")}).out, "them.txt\n") << "the later close wins";

    TZipArchiver r;
    r.SetFileName(path("temp/messg00042.zip"));
    r.OpenArchive(TZipArchiver::TOpenMode::Read);
    r.SetBaseDir(path("out"));
    EXPECT_EQ(r.ExtractFiles().Extracted, QStringList{"them.txt"});
    r.CloseArchive();
    // Extraction removes only its own stale temporary, .zip.x1Y2z3.
    EXPECT_EQ(filesIn(path("out")), (QStringList{".zipAbCdEf", "text.rtf.a1B2c3", "them.txt"}));
    for (const QString &name : others)
        EXPECT_EQ(readAll(path(name)), "left") << name.toStdString();

    // An archive closed without entries leaves no file, and no temporary either.
    TZipArchiver empty;
    empty.SetFileName(path("temp/messg00042.zip"));
    empty.OpenArchive(TZipArchiver::TOpenMode::Create);
    empty.CloseArchive();
    EXPECT_FALSE(QFile::exists(path("temp/messg00042.zip")));
    EXPECT_EQ(filesIn(path("temp")),
              (QStringList{"messg00041.zip.a1B2c3", "messg00042.zip.abcdefg", "messg00042.zip.tmp", "them.txt"}));
    // Nor does an archive dropped unclosed.
    {
        TZipArchiver dropped;
        dropped.SetFileName(path("temp/messg00043.zip"));
        dropped.OpenArchive(TZipArchiver::TOpenMode::Create);
        dropped.AddData("them.txt", "x");
    }
    EXPECT_FALSE(QFile::exists(path("temp/messg00043.zip")));
    EXPECT_EQ(filesIn(path("temp")).size(), 4);
}
