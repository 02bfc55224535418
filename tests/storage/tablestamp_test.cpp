// A value read from a table is read again exactly when the table may have changed.
#include "TableStamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Puts the file's times a minute into the past, as for a table nobody wrote lately.
void age(const QString &path)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const utimbuf times{st.st_atime - 60, st.st_mtime - 60};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

TEST(StampedValue, ReadsAgainOnlyWhenTheTableMayHaveChanged)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("mail_down.dbf"));
    struct Step {
        const char *what;
        std::function<void()> change; // what happens to the file before the request
        bool reads;
    };
    const QString other = dir.filePath(QStringLiteral("new.dbf"));
    const Step steps[] = {
        {"first request", [&] { write(table, "0000"), age(table); }, true},
        {"nothing changed", [] {}, false},
        {"same size, new time", [&] { write(table, "0001"); }, true},
        {"written within the last second: read again", [] {}, true},
        {"times changed", [&] { age(table); }, true},
        {"settled", [] {}, false},
        {"replaced by another file of the same size and time",
         [&] { write(other, "0002"), age(other), QFile::remove(table), QFile::rename(other, table); }, true},
        {"removed", [&] { QFile::remove(table); }, true},
        {"still missing", [] {}, false},
    };
    xr::storage::StampedValue<int> value;
    int reads = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const int before = reads;
        value.Get(table, [&] { return ++reads; });
        EXPECT_EQ(reads > before, s.reads);
    }
}
