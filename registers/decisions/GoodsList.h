#pragma once
// The goods list for the cash registers: the lines of demo.spr for each catalogue record,
// and the export of base\database.dbf into c:\pos\pos0<N>\demo.spr with its flag
// load.flz.
#include "DBF.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace xr::registers {

// Texts of catalogue fields 1..11 of one record, as the table component returns them
// (index 0 unused).
using CatalogueValues = std::array<QString, 12>;

// The first two lines of demo.spr: "##@@&&" and "#", each ended by CR LF.
QByteArray GoodsListHead();

// Appends the record's lines to `out` in code page 1251, each ended by CR LF: the main
// line, then one line for each of the barcodes of fields 7..10 that is present, only
// when the record has more than one barcode among fields 6..10. A character that code
// page 1251 cannot hold is an error (std::runtime_error) that names it and the text it
// stands in; `out` may then hold part of the record.
void AppendGoodsLines(const CatalogueValues &f, QByteArray &out);

// c:\pos\pos0<N>\demo.spr and c:\pos\pos0<N>\load.flz
QString GoodsListPath(int n);
QString GoodsListFlagPath(int n);

struct ExportOutcome {
    QList<int> completed; // registers that got their complete demo.spr and then load.flz
    QString error;        // what ended the export; empty when every chosen register got its files
};

// Exports the catalogue to the chosen registers (in ascending order) through `dbf`,
// opened shared and always closed again. The records are streamed in one pass and every
// chosen register receives the same list: its demo.spr is written under a temporary name
// "demo.spr.XXXXXX" in its folder (the one atomic writer; temporaries that an earlier
// export killed half-way left there, and a "demo.spr.tmp" of former versions, are
// removed first), renamed into place once complete, and only then is load.flz created. The first register that fails (its folder is missing, a file cannot be
// written) ends the export there: the registers before it keep their complete pair, it
// and the ones after it get nothing, and an existing demo.spr of theirs is left as it
// was. An error of the table (no records, fewer than 11 fields) gives nothing to anyone.
ExportOutcome ExportGoodsList(TDBF &dbf, const QList<int> &registers);

} // namespace xr::registers
