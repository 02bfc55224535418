/*
 * Reads catalogue records from the goods table and matches searches against them. Each record
 * becomes a grid row through Cells and one row of CatalogueIndex, which keeps the codes,
 * lower-cased names, prices and barcodes as four long texts with every cell closed by U+FFFF. Step
 * searches and barcode lookups scan those texts and turn a match position back into a row through
 * each column's row starts. FindBarcode then re-reads the candidate records in the table before
 * answering.
 */
#include "Catalogue.h"

#include "ExchangeContract.h"

#include <algorithm>
#include <string>

namespace xr::views {

namespace cat = exchange::catalogue;

const QStringList &CatalogueHeaders()
{
    // Built once, on first use; every call returns the same list.
    static const QStringList headers = {QStringLiteral("№"),   QStringLiteral("Код:"),
                                        QStringLiteral("Наименование:"), QStringLiteral("ШК:"),
                                        QStringLiteral("Цена:"), QStringLiteral("Дата получения")};
    return headers;
}

int CatalogueRecord::BarcodeCount() const
{
    // Only non-empty fields count: barcodes {"123", "", "456", "", ""} give 2.
    return int(std::count_if(barcodes.begin(), barcodes.end(), [](const QString &b) { return !b.isEmpty(); }));
}

std::array<QString, CatalogueColumns> CatalogueRecord::Cells(int recNo) const
{
    return {QString::number(recNo), code, name, QString::number(BarcodeCount()), price, date};
}

storage::WalkReport ReadCatalogue(TDBF &dbf, const std::function<void(int, const CatalogueRecord &)> &visit)
{
    // One record is reused for every row; each field is read again before each visit.
    CatalogueRecord record;
    return storage::WalkTable(dbf, exchange::CatalogueTable, [&](int recNo) {
        dbf.GetFieldData(cat::Code, record.code);
        dbf.GetFieldData(cat::Name, record.name);
        dbf.GetFieldData(cat::Price, record.price);
        dbf.GetFieldData(cat::ReceiptDate, record.date);
        // Field f goes to slot f - FirstBarcode, so the first barcode field fills slot 0.
        for (int f = cat::FirstBarcode; f <= cat::LastBarcode; ++f)
            dbf.GetFieldData(f, record.barcodes[size_t(f - cat::FirstBarcode)]);
        visit(recNo, record);
    });
}

QStringList BarcodesOf(TDBF &dbf, int recNo)
{
    QStringList barcodes;
    storage::WithSharedTable(dbf, exchange::CatalogueTable, [&](storage::WalkReport &) {
        // The barcodes are collected inside the open-table callback; a failure there keeps the
        // ones already appended.
        dbf.GoToRecord(recNo);
        for (int f = cat::FirstBarcode; f <= cat::LastBarcode; ++f) {
            QString value = dbf.GetFieldData(f);
            if (!value.isEmpty())
                barcodes << value;
        }
    });
    return barcodes;
}

namespace {
// LowerCaseRus of every single character (0: the character is dropped), so a text can
// be lower-cased on the fly; taken from LowerCaseRus itself so the two always agree.
const char16_t *lowerTable()
{
    // Built once: 65536 entries, each character put through LowerCaseRus on its own.
    static const std::u16string table = [] {
        std::u16string t(0x10000, u'\0');
        QString one(1, QChar());
        for (int c = 0; c < 0x10000; ++c) {
            one[0] = QChar(char16_t(c));
            const QString lowered = LowerCaseRus(one);
            // A result that is not exactly one character leaves 0, and 0 means the character is
            // dropped.
            if (lowered.size() == 1)
                t[size_t(c)] = lowered.at(0).unicode();
        }
        return t;
    }();
    return table.data();
}
} // namespace

bool ContainsLowered(QStringView haystack, QStringView lowered)
{
    if (lowered.isEmpty() || haystack.size() < lowered.size())
        return false;
    const char16_t *table = lowerTable();
    // One buffer per thread, reused by every call so no string is allocated per haystack.
    thread_local std::u16string buffer;
    // A character lowers to at most one character, so the haystack's length is enough room.
    buffer.resize(size_t(haystack.size()));
    qsizetype n = 0;
    for (QChar c : haystack)
        if (const char16_t l = table[c.unicode()])
            buffer[size_t(n++)] = l;
    // Only the first n characters are lowered text; the rest is left over from earlier calls.
    return QStringView(buffer.data(), n).contains(lowered);
}

SearchQuery::SearchQuery(const QString &text, bool byCode, bool byName, bool byPrice)
    : text_(text), lowered_(LowerCaseRus(text)), byCode_(byCode), byName_(byName), byPrice_(byPrice)
{
}

bool SearchQuery::Matches(QStringView code, QStringView name, QStringView price) const
{
    // QStringView::contains finds the empty text everywhere; here it matches nothing.
    auto occurs = [](QStringView hay, const QString &needle) { return !needle.isEmpty() && hay.contains(needle); };
    // Checks stop at the first chosen field that matches; the name is compared in lowered form on
    // both sides.
    return (byCode_ && occurs(code, text_)) || (byName_ && ContainsLowered(name, lowered_)) ||
           (byPrice_ && occurs(price, text_));
}

namespace {
// Closes every cell in a column text: never part of a cell, nor of a search text that
// can occur in one.
constexpr QChar kCellEnd(0xFFFF);
} // namespace

void CatalogueIndex::Column::beginRow()
{
    // The first row also starts with a cell end, so every cell has one on both sides, as
    // BarcodeRows needs.
    if (text.isEmpty())
        text.append(kCellEnd);
    // The row's first cell begins here: for the first row of an empty column, at 1.
    starts.push_back(text.size());
}

void CatalogueIndex::Column::addCell(QStringView cell, bool lowerCase)
{
    const qsizetype at = text.size();
    // Room for every character plus the closing cell end; the length is cut back to what was
    // written at the end.
    text.resize(at + cell.size() + 1);
    char16_t *out = reinterpret_cast<char16_t *>(text.data()) + at;
    const char16_t *lower = lowerTable();
    qsizetype n = 0;
    for (QChar c : cell) {
        char16_t u = c.unicode();
        if (lowerCase && (u = lower[u]) == 0)
            continue; // LowerCaseRus drops it
        // A U+FFFF inside a cell is left out so it can never look like a cell end.
        if (u != kCellEnd.unicode())
            out[n++] = u;
    }
    out[n++] = kCellEnd.unicode();
    text.resize(at + n);
}

void CatalogueIndex::Column::clear()
{
    text = QString();
    starts = {};
}

void CatalogueIndex::Column::squeeze()
{
    text.squeeze();
    starts.shrink_to_fit();
}

int CatalogueIndex::Column::rowAt(qsizetype pos) const
{
    // The count of row starts at or before pos is the 1-based row: starts {1, 5, 9} and pos 6 give
    // 2.
    return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
}

qsizetype CatalogueIndex::Column::rowEnd(int row) const
{
    // The character before the next row's start closes this row; the last row ends at the text's
    // last character. With starts {1, 5, 9}, row 1 ends at 4.
    return (row < rows() ? starts[size_t(row)] : text.size()) - 1;
}

int CatalogueIndex::Column::after(QStringView needle, int row) const
{
    row = std::max(row, 0);
    // A needle holding a cell end could span cells, so it matches nothing.
    if (needle.isEmpty() || row >= rows() || needle.contains(kCellEnd))
        return 0;
    // starts[row] is where row row + 1 begins, so the scan covers only the rows after `row`.
    const qsizetype at = QStringView(text).indexOf(needle, starts[size_t(row)]);
    return at < 0 ? 0 : rowAt(at);
}

int CatalogueIndex::Column::before(QStringView needle, int row) const
{
    // Rows beyond the indexed ones hold nothing, so the search starts at the last indexed row at
    // most.
    const int last = std::min(row - 1, rows());
    if (needle.isEmpty() || last < 1 || needle.contains(kCellEnd))
        return 0;
    // A match starting at or before this position ends before row last's closing cell end: with
    // that end at 20 and a 3-character needle, from is 17.
    const qsizetype from = rowEnd(last) - needle.size(); // the match lies before that end
    if (from < 0)
        return 0;
    const qsizetype at = QStringView(text).lastIndexOf(needle, from);
    return at < 0 ? 0 : rowAt(at);
}

void CatalogueIndex::Clear()
{
    for (Column *c : {&code_, &name_, &price_, &barcodes_})
        c->clear();
}

void CatalogueIndex::Squeeze()
{
    for (Column *c : {&code_, &name_, &price_, &barcodes_})
        c->squeeze();
}

void CatalogueIndex::Add(const CatalogueRecord &record)
{
    // Every column gets the row, even one left without cells, so row numbers agree across the four
    // columns.
    for (Column *c : {&code_, &name_, &price_, &barcodes_})
        c->beginRow();
    code_.addCell(record.code, false);
    name_.addCell(record.name, true);
    price_.addCell(record.price, false);
    for (const QString &barcode : record.barcodes)
        if (!barcode.isEmpty())
            barcodes_.addCell(barcode, false);
}

int CatalogueIndex::Find(const SearchQuery &query, int fromRow, SearchDirection direction) const
{
    const bool down = direction == SearchDirection::Down;
    int best = 0;
    auto consider = [&](bool chosen, const Column &column, const QString &needle) {
        if (!chosen)
            return;
        const int r = down ? column.after(needle, fromRow) : column.before(needle, fromRow);
        // Keeps the nearest matching row in the search direction: down, the smallest row above
        // fromRow; up, the largest below it.
        if (r > 0 && (best == 0 || (down ? r < best : r > best)))
            best = r;
    };
    consider(query.ByCode(), code_, query.Text());
    consider(query.ByName(), name_, query.Lowered());
    consider(query.ByPrice(), price_, query.Text());
    return best;
}

std::vector<int> CatalogueIndex::BarcodeRows(QStringView barcode) const
{
    std::vector<int> rows;
    if (barcode.isEmpty() || barcode.contains(kCellEnd))
        return rows;
    // The whole cell: a cell end on both sides.
    const QString needle = kCellEnd + barcode.toString() + kCellEnd;
    const QStringView text(barcodes_.text);
    // The next scan starts at this match's closing cell end, which is also the next cell's opening
    // one.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size() - 1)) {
        // at + 1 is the barcode's first character, inside its own row.
        const int row = barcodes_.rowAt(at + 1);
        // Matches come in ascending order, so a record holding the barcode twice is skipped here.
        if (rows.empty() || rows.back() != row)
            rows.push_back(row);
    }
    return rows;
}

std::vector<int> SearchSnapshot(const QVector<Ttbl> &snapshot, const SearchQuery &query)
{
    std::vector<int> found;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        const Ttbl &e = snapshot[i];
        // Entry column 2 is not passed; columns 0, 1 and 3 are the code, name and price.
        if (query.Matches(e.col[0], e.col[1], e.col[3]))
            found.push_back(int(i));
    }
    return found;
}

int FindBarcode(TDBF &dbf, const CatalogueIndex &index, const QString &barcode, int currentRow)
{
    std::vector<int> candidates = index.BarcodeRows(barcode);
    if (candidates.empty())
        return 0;
    // Those after the current row first, then from the top.
    std::rotate(candidates.begin(), std::upper_bound(candidates.begin(), candidates.end(), currentRow),
                candidates.end());
    int found = 0;
    storage::WithSharedTable(dbf, exchange::CatalogueTable, [&](storage::WalkReport &) {
        for (int recNo : candidates) {
            // The table may have fewer records than when the index was built; such rows are
            // skipped.
            if (recNo < 1 || recNo > dbf.RecordCount())
                continue;
            dbf.GoToRecord(recNo);
            for (int f = cat::FirstBarcode; f <= cat::LastBarcode; ++f) {
                if (dbf.GetFieldData(f) == barcode) {
                    found = recNo;
                    // Leaves the callback at the first record confirmed in the table.
                    return;
                }
            }
        }
    });
    return found;
}

} // namespace xr::views
