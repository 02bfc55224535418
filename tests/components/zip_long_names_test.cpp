// TZipArchiver: an entry whose name the file system cannot take is skipped like any
// other refused name, and the entries after it are still extracted.
#include "TZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ZipLongNames, NameTooLongForTheFolderIsSkippedAndTheRestExtracted)
{
    QTemporaryDir tmp;
    const QString longest = QString(255, u'n');         // 255 bytes: the longest name a folder takes
    const QString tooLong = QString(256, u'n');         // one byte more
    const QString cyrillic = QString(128, QChar(0x0436)); // 128 characters, 256 bytes in UTF-8
    const QString fits = QString(200, u'f');            // fits any folder, but not under a deep one
    const QString archive = tmp.filePath(QStringLiteral("long.zip"));
    {
        TZipArchiver w;
        w.SetFileName(archive);
        w.OpenArchive(TZipArchiver::TOpenMode::Create);
        for (const QString &name : {QStringLiteral("a.txt"), tooLong, cyrillic, longest, fits, QStringLiteral("b.txt")})
            w.AddData(name, name.left(8).toUtf8());
        w.CloseArchive();
    }

    // A folder whose own path, 3950 bytes, leaves room for short names only (a whole
    // path is limited to 4096 bytes).
    QString deep = tmp.filePath(QStringLiteral("deep"));
    while (deep.size() < 3750)
        deep += u'/' + QString(180, u'd');
    deep += u'/' + QString(3950 - deep.size() - 1, u'd');

    struct Case {
        QString folder;
        QStringList extracted;
        QStringList skipped;
    };
    const Case cases[] = {
        {tmp.filePath(QStringLiteral("flat")), {"a.txt", longest, fits, "b.txt"}, {tooLong, cyrillic}},
        {deep, {"a.txt", "b.txt"}, {tooLong, cyrillic, longest, fits}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.size());
        ASSERT_TRUE(QDir().mkpath(c.folder));
        TZipArchiver r;
        r.SetFileName(archive);
        r.OpenArchive(TZipArchiver::TOpenMode::Read);
        r.SetBaseDir(c.folder);
        const TZipArchiver::TExtractResult res = r.ExtractFiles();
        r.CloseArchive();

        EXPECT_EQ(res.Extracted, c.extracted);
        QStringList skipped;
        for (const auto &s : res.Skipped) {
            skipped << s.Name;
            EXPECT_EQ(s.Reason, QStringLiteral("недопустимое имя"));
        }
        EXPECT_EQ(skipped, c.skipped);
        QStringList files = QDir(c.folder).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QStringList expected = c.extracted;
        expected.sort();
        EXPECT_EQ(files, expected) << "no temporary file is left behind";
    }
}
