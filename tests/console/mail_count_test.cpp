// Counting unread and unsent messages through the table component.
#include "Supervision.h"

#include "StoreFixture.h"

#include "Files.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace xr::supervision;

namespace {

// ---- Real tables in a store folder -------------------------------------------

// The mail tables in a store folder that is the current folder.
class MailTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(store.path()));
    }
    void TearDown() override { QDir::setCurrent(old); }
    void write(const QString &rel, const QByteArray &bytes) { store.write(rel, bytes); }
    void writeMailDown(const QStringList &readFlags) { WriteFlagTable(store.path("base/mail_down.dbf"), 4, readFlags); }
    void writeMailUp(const QStringList &sentFlags) { WriteFlagTable(store.path("base/mail_up.dbf"), 3, sentFlags); }
    StoreFolder store{true, false};
    QString old;
};

TEST_F(MailTables, CountsUnreadAndUnsentWithOneTableComponent)
{
    writeMailDown({"0", "1", "0", "00", "", " 0", "2"});
    writeMailUp({"1", "0", "0", "0", "1"});
    TDBF DBF3;
    EXPECT_EQ(CountUnread(DBF3), 3); // " 0" reads back as "0"; "00" and "" do not count
    EXPECT_EQ(CountUnsent(DBF3), 3);
    EXPECT_EQ(CountUnread(DBF3), 3); // the instance is free again after every count
    EXPECT_FALSE(DBF3.Active());
}

TEST_F(MailTables, MissingOrUnopenableTablesCountNothing)
{
    TDBF DBF3;
    EXPECT_EQ(CountUnread(DBF3), 0);
    EXPECT_EQ(CountUnsent(DBF3), 0);

    writeMailDown({});
    EXPECT_EQ(CountUnread(DBF3), 0);

    write("base/mail_up.dbf", QByteArray("not a table"));
    EXPECT_EQ(CountUnsent(DBF3), 0);

    // Held exclusively by another program.
    writeMailDown({"0", "0"});
    {
        xr::platform::SharedFile holder;
        ASSERT_TRUE(holder.open(xr::platform::hostPath("base\\mail_down.dbf"), true));
        EXPECT_EQ(CountUnread(DBF3), 0);
    }
    EXPECT_EQ(CountUnread(DBF3), 2);
    EXPECT_FALSE(DBF3.Active());
}

} // namespace
