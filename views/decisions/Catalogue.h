#pragma once
// What the catalogue and search windows decide: the grid's columns, a record's row,
// the barcodes of a record, the name, code and price matching of the searches, the
// step search down and up, the search over the catalogue snapshot, and the lookup of
// an exact barcode.
#include "DBF.h"
#include "Gvar.h"
#include "TableWalk.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace xr::views {

// Columns of the catalogue grid and of the search grid.
enum CatalogueColumn { ColNo = 0, ColCode = 1, ColName = 2, ColBarcodes = 3, ColPrice = 4, ColDate = 5 };
inline constexpr int CatalogueColumns = 6;
inline constexpr int CatalogueStartRows = 40; // header included
inline constexpr int SearchStartRows = 15;
inline constexpr int SearchResetRows = 14;    // what each search starts from
// "№", "Код:", "Наименование:", "ШК:", "Цена:", "Дата получения".
const QStringList &CatalogueHeaders();

// One goods record as the catalogue window reads it (fields 1 to 4 and 6 to 10).
struct CatalogueRecord {
    QString code, name, price, date;
    std::array<QString, 5> barcodes; // fields 6..10, empty when absent

    int BarcodeCount() const;
    // Cells of grid row `recNo`: "№", code, name, barcode count, price, date.
    QStringList Cells(int recNo) const;
};

// Reads base\database.dbf record by record through the shared walk (the records counted
// at open); visit(recNo, record) for every record read in full. The first failure ends
// the walk; the table is always closed.
storage::WalkReport ReadCatalogue(TDBF &dbf, const std::function<void(int, const CatalogueRecord &)> &visit);
// The present barcodes of record `recNo`, in field order. A failure (no table, a record
// beyond the last, too few fields) keeps the barcodes read before it.
QStringList BarcodesOf(TDBF &dbf, int recNo);

// A search text and the three choices "По коду", "По наимен.", "По цене".
class SearchQuery {
public:
    SearchQuery(const QString &text, bool byCode, bool byName, bool byPrice);

    // Tried in this order, each only when chosen: the text occurs in the code; the
    // lower-cased text occurs in the lower-cased name (LowerCaseRus); the text occurs
    // in the price. Code and price are case-sensitive; an empty text matches nothing.
    bool Matches(QStringView code, QStringView name, QStringView price) const;

private:
    QString text_;
    QString lowered_;
    bool byCode_, byName_, byPrice_;
};

// True when LowerCaseRus(haystack) contains `lowered` (itself lower-cased), without
// building the lower-cased haystack; false for an empty `lowered`.
bool ContainsLowered(QStringView haystack, QStringView lowered);

enum class SearchDirection { Down, Up };

// The texts of one grid row the step search looks at.
struct RowTexts {
    QStringView code, name, price;
};

// Step search from the selected row `fromRow`: rows fromRow+1 .. lastRow down, or
// fromRow-1 .. 1 up; the first matching row, or 0.
template <class RowFn>
int StepSearch(const SearchQuery &query, int fromRow, int lastRow, SearchDirection direction, RowFn &&rowAt)
{
    const int step = direction == SearchDirection::Down ? 1 : -1;
    for (int r = fromRow + step; r >= 1 && r <= lastRow; r += step) {
        const RowTexts t = rowAt(r);
        if (query.Matches(t.code, t.name, t.price))
            return r;
    }
    return 0;
}

// The snapshot entries (in order) that match: entry columns 0 code, 1 name, 3 price.
std::vector<int> SearchSnapshot(const QVector<Ttbl> &snapshot, const SearchQuery &query);

// The records of the catalogue by barcode (fields 6 to 10), for the exact lookup of a
// scanned or typed barcode. Holds a 64-bit hash and a record number per barcode, so a
// candidate is confirmed against the table before it is used (the table may also have
// changed since it was read).
class BarcodeIndex {
public:
    void Clear();
    void Add(QStringView barcode, int recNo);
    // Sorts what was added; call once after the last Add.
    void Finish();
    // Candidate records for `barcode`, ascending (a hash collision may add others).
    std::vector<int> Candidates(QStringView barcode) const;
    qsizetype Size() const { return qsizetype(entries_.size()); }

private:
    std::vector<std::pair<quint64, int>> entries_;
};

// The record whose barcodes include `barcode` exactly, confirmed in the table: the
// first such record after `currentRow`, else the first one from the top (so repeated
// lookups step through goods that share a barcode); 0 when none.
int FindBarcode(TDBF &dbf, const BarcodeIndex &index, const QString &barcode, int currentRow);

} // namespace xr::views
