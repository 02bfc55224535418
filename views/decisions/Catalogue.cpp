#include "Catalogue.h"

#include "ExchangeContract.h"

#include <QHashFunctions>
#include <algorithm>
#include <string>

namespace xr::views {

namespace cat = exchange::catalogue;

const QStringList &CatalogueHeaders()
{
    static const QStringList headers = {QStringLiteral("№"),   QStringLiteral("Код:"),
                                        QStringLiteral("Наименование:"), QStringLiteral("ШК:"),
                                        QStringLiteral("Цена:"), QStringLiteral("Дата получения")};
    return headers;
}

int CatalogueRecord::BarcodeCount() const
{
    return int(std::count_if(barcodes.begin(), barcodes.end(), [](const QString &b) { return !b.isEmpty(); }));
}

QStringList CatalogueRecord::Cells(int recNo) const
{
    return {QString::number(recNo), code, name, QString::number(BarcodeCount()), price, date};
}

storage::WalkReport ReadCatalogue(TDBF &dbf, const std::function<void(int, const CatalogueRecord &)> &visit)
{
    CatalogueRecord record;
    return storage::WalkTable(dbf, exchange::CatalogueTable, [&](int recNo) {
        dbf.GetFieldData(cat::Code, record.code);
        dbf.GetFieldData(cat::Name, record.name);
        dbf.GetFieldData(cat::Price, record.price);
        dbf.GetFieldData(cat::ReceiptDate, record.date);
        for (int f = cat::FirstBarcode; f <= cat::LastBarcode; ++f)
            dbf.GetFieldData(f, record.barcodes[size_t(f - cat::FirstBarcode)]);
        visit(recNo, record);
    });
}

QStringList BarcodesOf(TDBF &dbf, int recNo)
{
    QStringList barcodes;
    storage::WithSharedTable(dbf, exchange::CatalogueTable, [&](storage::WalkReport &) {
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
    static const std::u16string table = [] {
        std::u16string t(0x10000, u'\0');
        QString one(1, QChar());
        for (int c = 0; c < 0x10000; ++c) {
            one[0] = QChar(char16_t(c));
            const QString lowered = LowerCaseRus(one);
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
    thread_local std::u16string buffer;
    buffer.resize(size_t(haystack.size()));
    qsizetype n = 0;
    for (QChar c : haystack)
        if (const char16_t l = table[c.unicode()])
            buffer[size_t(n++)] = l;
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
    return (byCode_ && occurs(code, text_)) || (byName_ && ContainsLowered(name, lowered_)) ||
           (byPrice_ && occurs(price, text_));
}

std::vector<int> SearchSnapshot(const QVector<Ttbl> &snapshot, const SearchQuery &query)
{
    std::vector<int> found;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        const Ttbl &e = snapshot[i];
        if (query.Matches(e.col[0], e.col[1], e.col[3]))
            found.push_back(int(i));
    }
    return found;
}

namespace {
quint64 barcodeHash(QStringView barcode) { return quint64(qHash(barcode, size_t(0x5852))); }
} // namespace

void BarcodeIndex::Clear() { entries_.clear(); }

void BarcodeIndex::Add(QStringView barcode, int recNo)
{
    if (!barcode.isEmpty())
        entries_.emplace_back(barcodeHash(barcode), recNo);
}

void BarcodeIndex::Finish()
{
    std::sort(entries_.begin(), entries_.end());
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    entries_.shrink_to_fit();
}

std::vector<int> BarcodeIndex::Candidates(QStringView barcode) const
{
    std::vector<int> records;
    if (barcode.isEmpty())
        return records;
    const quint64 h = barcodeHash(barcode);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(h, 0));
    for (; it != entries_.end() && it->first == h; ++it)
        records.push_back(it->second);
    return records;
}

int FindBarcode(TDBF &dbf, const BarcodeIndex &index, const QString &barcode, int currentRow)
{
    std::vector<int> candidates = index.Candidates(barcode);
    if (candidates.empty())
        return 0;
    // Those after the current row first, then from the top.
    std::rotate(candidates.begin(), std::upper_bound(candidates.begin(), candidates.end(), currentRow),
                candidates.end());
    int found = 0;
    storage::WithSharedTable(dbf, exchange::CatalogueTable, [&](storage::WalkReport &) {
        for (int recNo : candidates) {
            if (recNo < 1 || recNo > dbf.RecordCount())
                continue;
            dbf.GoToRecord(recNo);
            for (int f = cat::FirstBarcode; f <= cat::LastBarcode; ++f) {
                if (dbf.GetFieldData(f) == barcode) {
                    found = recNo;
                    return;
                }
            }
        }
    });
    return found;
}

} // namespace xr::views
