#pragma once
// The large goods catalogue the benchmarks run over, laid out as the store's
// base\database.dbf (code page 866): 1 KOD, 2 NAME, 3 CENA, 4 DATA, 5 ED, 6..10 SHK1..SHK5,
// 11 OTDEL.
#include <QByteArray>
#include <QString>

#include <vector>

namespace xr::bench {

// Writes a catalogue of `records` goods at `path` (host or Windows-style), replacing
// any file there. Record i (0-based) holds:
//  - code 100000 + i; a name of four words from a list of twenty, then "<i % 1000> г"
//    (one name in five has "Молоко"); price (i % 5000) * 1.25 + 0.99; a date in
//    2006..2014; unit "шт", "кг", "л" or "уп"; department i % 6 + 1;
//  - barcode 1 = 4600000000000 + 37 i in every record, barcode 2 in every second,
//    barcode 3 in every fifth, barcodes 4 and 5 blank.
// Written record by record, so building it does not raise the memory figures that
// follow. Throws (ED from the table component, std::runtime_error otherwise) when the
// file cannot be written.
void WriteCatalogue(const QString &path, int records);

// One DBF record of fixed-width fields, filled in field order, each value cut to its
// field's width; the deletion flag is a blank. `Fields` is any list of fields with a
// `width`.
class FixedRecord {
public:
    template <class Fields>
    explicit FixedRecord(const Fields &fields)
    {
        for (const auto &f : fields)
            widths_.push_back(f.width);
        clear();
    }
    FixedRecord &left(const QByteArray &v) { return put(v.leftJustified(width(), ' ', true)); }   // text
    FixedRecord &right(const QByteArray &v) { return put(v.rightJustified(width(), ' ', true)); } // numbers
    QByteArray bytes() const { return bytes_; }
    // Empty again, for the next record.
    void clear()
    {
        bytes_ = " ";
        next_ = 0;
    }

private:
    int width() const { return widths_.at(next_); }
    FixedRecord &put(const QByteArray &v)
    {
        bytes_ += v;
        ++next_;
        return *this;
    }

    std::vector<int> widths_;
    QByteArray bytes_;
    size_t next_ = 0;
};

} // namespace xr::bench
