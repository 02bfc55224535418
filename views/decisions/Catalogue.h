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
    std::array<QString, CatalogueColumns> Cells(int recNo) const;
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

    const QString &Text() const { return text_; }
    const QString &Lowered() const { return lowered_; }
    bool ByCode() const { return byCode_; }
    bool ByName() const { return byName_; }
    bool ByPrice() const { return byPrice_; }

private:
    QString text_;
    QString lowered_;
    bool byCode_, byName_, byPrice_;
};

// True when LowerCaseRus(haystack) contains `lowered` (itself lower-cased); the haystack
// is lower-cased into a reused buffer, not a new string. False for an empty `lowered`.
bool ContainsLowered(QStringView haystack, QStringView lowered);

enum class SearchDirection { Down, Up };

// What the step search and the barcode lookup look at, rows 1..n of the catalogue grid:
// the codes, the lower-cased names, the prices and the barcodes, each column in one text
// of its own with every cell closed by a character no cell holds, so a search is one
// scan of a column instead of a look at every row. Rebuilt with the grid.
class CatalogueIndex {
public:
    void Clear();
    // Adds the next row (rows 1, 2, ... in order).
    void Add(const CatalogueRecord &record);
    // Gives back the room kept for more rows; call after the last Add.
    void Squeeze();
    int Rows() const { return code_.rows(); }
    // The step search from the selected row `fromRow`: the first row after it (down) or
    // before it (up) that matches the query (see SearchQuery::Matches); 0 when none.
    // Rows beyond the indexed ones are empty and match nothing.
    int Find(const SearchQuery &query, int fromRow, SearchDirection direction) const;
    // The rows, ascending, with a barcode equal to `barcode`.
    std::vector<int> BarcodeRows(QStringView barcode) const;

private:
    struct Column {
        QString text;                  // a cell end, then the cells, each closed by one
        std::vector<qsizetype> starts; // where the cells of row i + 1 begin
        int rows() const { return int(starts.size()); }
        void beginRow();
        void addCell(QStringView cell, bool lowerCase); // lowerCase: as LowerCaseRus
        void clear();
        void squeeze();
        int rowAt(qsizetype pos) const;
        qsizetype rowEnd(int row) const; // the cell end that closes row `row`
        int after(QStringView needle, int row) const;  // first row > row holding it
        int before(QStringView needle, int row) const; // last row < row holding it
    };
    Column code_, name_, price_, barcodes_;
};

// The snapshot entries (in order) that match: entry columns 0 code, 1 name, 3 price.
std::vector<int> SearchSnapshot(const QVector<Ttbl> &snapshot, const SearchQuery &query);

// The record whose barcodes include `barcode` exactly, confirmed in the table (which may
// have changed since the index was built): the first such record after `currentRow`,
// else the first one from the top (so repeated lookups step through goods that share a
// barcode); 0 when none.
int FindBarcode(TDBF &dbf, const CatalogueIndex &index, const QString &barcode, int currentRow);

} // namespace xr::views
