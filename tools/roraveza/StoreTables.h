#pragma once
// The exchange module's tables under base\: their layouts, their creation and the
// made-up goods catalogue of the demo store.
#include "DBF.h"

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace sim {

struct FieldDef {
    QString name;
    TDbfFieldType type;
    int size;
    int decimals;
};

struct TableDef {
    QString path; // Windows-style, relative to the store folder
    QVector<FieldDef> fields;
    bool dosCyrillic = false; // marked as code page 866 (language byte 0x26)
};

// Outgoing reports: 1 OTCHET, 2 DATE, 3 STATUS ("1" = sent), 4 SUMMA, 5 CHEKOV.
const TableDef &uploadTable();
// Incoming receipts: 1 POSTUP, 2 DATE, 3..6 KASSA1..KASSA4 ("2"/"3" = loaded), 7 POSTAV, 8 SUMMA.
const TableDef &downloadTable();
// Goods catalogue (code page 866): 1 KOD, 2 NAME, 3 CENA, 4 DATA, 5 ED, 6..10 SHK1..SHK5, 11 OTDEL.
const TableDef &catalogueTable();
// Received mail: 1 FILENAME, 2 DATE, 3 THEME, 4 PROCHITAN ("0" = unread), 5 VLOZHENIE ("0" = none).
const TableDef &mailDownTable();
// Outgoing mail: 1 FILENAME, 2 DATE, 3 OTPRAVLEN ("0" = not yet sent), 4 THEME, 5 ADRESAT, 6 FLAG.
const TableDef &mailUpTable();
QVector<const TableDef *> allTables();

// Creates the table under a temporary name beside it, lets `fill` append records,
// then moves it into place, so a table is either complete or absent. An existing
// table is left alone (returns true). False with a reason in `error`.
bool createTable(const TableDef &def, const std::function<void(TDBF &)> &fill, QString &error);

// Text forms that TDBF's SetFieldData takes.
QString dbfDate(const QDate &d);                // dd.MM.yy
QString dbfNumber(double value, int decimals);  // "." as the decimal point

struct Goods {
    QString code;
    QString name;
    double price = 0;
    QDate received;
    QString unit;
    QStringList barcodes; // 1..5 EAN-13 codes
    int department = 1;
};

// A deterministic catalogue of `count` goods with realistic Russian names.
QVector<Goods> makeCatalogue(int count, QRandomGenerator &rng, const QDate &today);
void appendGoods(TDBF &table, const Goods &g);
// A valid EAN-13 code with the Russian prefix 460-469.
QString ean13(QRandomGenerator &rng);

} // namespace sim
