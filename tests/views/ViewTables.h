#pragma once
// The tables the views read, written into a temporary store folder that is the current
// folder for the test: base\upload.dbf, base\download.dbf and base\database.dbf laid
// out as the exchange module makes them.
#include "DbfFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace viewtest {

using dbftest::Rows;

// A test in a store folder of its own (the current folder while it runs).
class InStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        QDir().mkdir(QStringLiteral("base"));
    }
    void TearDown() override { QDir::setCurrent(old_); }

private:
    QTemporaryDir dir_;
    QString old_;
};

// Reports: identifier, arrival date (dd.mm.yy), status.
inline void WriteUpload(const Rows &rows)
{
    dbftest::WriteTable(QStringLiteral("base\\upload.dbf"),
                        {{"OTCHET", fkCharacter, 20}, {"DATE", fkDate, 8}, {"STATUS", fkCharacter, 1}}, rows);
}

// Receipts: identifier, date, the loading states of registers 1 to 4.
inline void WriteDownload(const Rows &rows)
{
    dbftest::WriteTable(QStringLiteral("base\\download.dbf"),
                        {{"POSTUP", fkCharacter, 20},
                         {"DATE", fkDate, 8},
                         {"KASSA1", fkCharacter, 1},
                         {"KASSA2", fkCharacter, 1},
                         {"KASSA3", fkCharacter, 1},
                         {"KASSA4", fkCharacter, 1}},
                        rows);
}

// Goods: code, name, price, date, unit, five barcodes, department.
inline void WriteCatalogue(const Rows &rows)
{
    dbftest::WriteTable(QStringLiteral("base\\database.dbf"),
                        {{"KOD", fkCharacter, 10},
                         {"NAME", fkCharacter, 80},
                         {"CENA", fkNumeric, 10, 2},
                         {"DATA", fkDate, 8},
                         {"ED", fkCharacter, 5},
                         {"SHK1", fkCharacter, 13},
                         {"SHK2", fkCharacter, 13},
                         {"SHK3", fkCharacter, 13},
                         {"SHK4", fkCharacter, 13},
                         {"SHK5", fkCharacter, 13},
                         {"OTDEL", fkNumeric, 3}},
                        rows);
}

// n goods "Товар 1" ... with codes A1 ..., price i,50, one barcode 46000000000i.
inline Rows Goods(int n)
{
    Rows rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QStringLiteral("A%1").arg(i), QStringLiteral("Товар %1").arg(i),
                            QStringLiteral("%1.50").arg(i), QStringLiteral("05.12.06"), QStringLiteral("шт"),
                            QStringLiteral("46%1").arg(i, 11, 10, QLatin1Char('0'))};
    return rows;
}

} // namespace viewtest
