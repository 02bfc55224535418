// The one atomic writer: whole file or nothing, and stale temporaries of its own pattern
// removed by the next write, never anything else.
#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using xr::services::AtomicFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(AtomicFile, ReplacesTheFileOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("demo.spr");
    touch(target, "old");
    {
        AtomicFile f(target);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write(QByteArray("new")));
        EXPECT_EQ(readAll(target), "old"); // nothing visible before the rename
        EXPECT_TRUE(QFile::exists(f.temporaryName()));
    } // dropped without commit
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"demo.spr"});

    QString error;
    ASSERT_TRUE(xr::services::WriteFileAtomically(target, "new", &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"demo.spr"});
}

TEST(AtomicFile, NextWriteRemovesOnlyItsOwnStaleTemporaries)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("getdoc.lst");
    // Left by killed writers: the pattern of this file.
    touch(target + ".a1B2c3");
    touch(target + ".ZZZZZZ");
    // Not ours: other files, other lengths, other characters, another file's temporaries.
    const QStringList keep = {"getdoc.lst.tmp", "getdoc.lst.abc", "getdoc.lst.abcdefg", "getdoc.lst.ab-cd_",
                              "other.lst.a1B2c3", "getdoc.lstXa1B2c3"};
    for (const QString &k : keep)
        touch(dir.filePath(k));
    // A temporary whose writer is still at work (it holds the lock) stays.
    const QString live = target + ".live01";
    touch(live);
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(xr::services::WriteFileAtomically(target, "list"));
    ::close(fd);

    QStringList expected = keep;
    expected << "getdoc.lst" << "getdoc.lst.live01";
    expected.sort();
    QStringList actual = QDir(dir.path()).entryList(QDir::Files);
    actual.sort();
    EXPECT_EQ(actual, expected);
}

TEST(AtomicFile, AFolderThatCannotTakeTheFileIsAnErrorWithItsReason)
{
    QTemporaryDir dir;
    AtomicFile f(dir.filePath("missing/demo.spr"));
    EXPECT_FALSE(f.open());
    EXPECT_FALSE(f.error().isEmpty());
    EXPECT_FALSE(f.commit());
}

TEST(AtomicFile, TemporariesNamedAfterABaseOfTheirOwn)
{
    // Files whose names leave no room for a suffix (unpacked from an archive) are written
    // under "<base>.XXXXXX"; the stale ones of that base go, those of the file's own name
    // are not this writer's.
    QTemporaryDir dir;
    const QString target = dir.filePath(QString(255, u'n'));
    touch(dir.filePath(".zip.a1B2c3"));
    touch(dir.filePath("text.rtf.a1B2c3"));
    AtomicFile f(target, ".zip");
    f.setSyncOnCommit(false);
    ASSERT_TRUE(f.open()) << f.error().toStdString();
    EXPECT_TRUE(AtomicFile::isTemporaryName(QFileInfo(f.temporaryName()).fileName(), ".zip"));
    ASSERT_TRUE(f.write(QByteArray("body")));
    ASSERT_TRUE(f.commit()) << f.error().toStdString();
    EXPECT_EQ(readAll(target), "body");
    QStringList actual = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    actual.sort();
    EXPECT_EQ(actual, (QStringList{QString(255, u'n'), "text.rtf.a1B2c3"}));

    // A name the folder cannot take fails at the rename, and says why.
    AtomicFile tooLong(dir.filePath(QString(256, u'n')), ".zip");
    ASSERT_TRUE(tooLong.open());
    EXPECT_FALSE(tooLong.commit());
    EXPECT_EQ(tooLong.systemError(), ENAMETOOLONG);
    EXPECT_FALSE(tooLong.error().isEmpty());
}
