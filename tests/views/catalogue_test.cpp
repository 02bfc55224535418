// Catalogue decisions: matching, step search, snapshot search, reading the catalogue,
// the barcodes of a record and the exact barcode lookup.
#include "Catalogue.h"
#include "ViewTables.h"

#include <gtest/gtest.h>

using namespace xr::views;

namespace {

// Each case builds a query from the text and the chosen fields and checks it against one row. The
// "name only" pair shows that only chosen fields are searched: "AB" matches because the name "ab"
// matches without regard to case, while "X1" fails although the code is "X1". Dropped characters
// leave both sides, so "tree2;" and "Tree;2" both become "tree2" and match.
TEST(CatalogueSearch, MatchingByCodeNameAndPrice)
{
    // The choices are bits so that a case can pick any set of fields; 7 picks all three, and 0
    // picks none, which matches nothing.
    enum Choice { Code = 1, Name = 2, Price = 4, All = 7 };
    const struct {
        const char *what, *text;
        int choices;
        const char *code, *name, *price;
        bool match;
    } cases[] = {
        {"code contains the text", "B1", Code, "AB12", "", "", true},
        {"code is case-sensitive", "ab", Code, "AB", "", "", false},
        {"name in capitals finds small letters", "МОЛОКО", Name, "", "молоко пастеризованное", "", true},
        {"Latin case in the name", "tree", Name, "", "Big TREE", "", true},
        {"Ё and ё", "ёлка", Name, "", "ЁЛКА зелёная", "", true},
        {"е is not ё", "елка", Name, "", "ЁЛКА", "", false},
        {"dropped characters are dropped on both sides", "tree2;", Name, "", "Tree;2", "", true},
        {"price contains the text", "12,5", Price, "", "", "112,50", true},
        {"name only: text in the code", "AB", Name, "AB", "ab", "", true},
        {"name only: text in the code, not the name", "X1", Name, "X1", "молоко", "", false},
        {"code only: text in the name", "молоко", Code, "A1", "молоко", "", false},
        {"nothing chosen", "A", 0, "A", "A", "A", false},
        {"empty text", "", All, "A", "a", "1", false},
        {"a text of dropped characters finds no name", ";", Name, "", "a;b", "", false},
        {"text longer than the name", "молоко", Name, "", "мол", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each masked bit becomes a bool, so Price (4) passes as true just like Code (1).
        const SearchQuery q(QString::fromUtf8(c.text), c.choices & Code, c.choices & Name, c.choices & Price);
        EXPECT_EQ(q.Matches(QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.price)),
                  c.match);
    }
}

// The on-the-fly lower-casing agrees with LowerCaseRus.
TEST(CatalogueSearch, ContainsLoweredAgreesWithLowerCaseRus)
{
    // The texts mix Cyrillic, Latin, Ukrainian letters, punctuation, quotes, brackets and a tab,
    // so that both the letters LowerCaseRus changes and the ones it keeps are compared.
    const QStringList texts = {"ЁЛКА Tree-2;", "Молоко 3,2% 1 л", "Сыр \"Российский\" [кг]", "a_b|c'd", "Їжак і ї",
                               "№5 @home", "x\ty"};
    for (const QString &hay : texts) {
        const QString lowered = LowerCaseRus(hay);
        // Every non-empty substring of the lowered text must be found in the unlowered text. A
        // lowered text of 5 characters gives 5+4+3+2+1 = 15 needles.
        for (qsizetype from = 0; from < lowered.size(); ++from)
            for (qsizetype len = 1; from + len <= lowered.size(); ++len)
                EXPECT_TRUE(ContainsLowered(hay, lowered.mid(from, len))) << hay.toStdString();
        // A needle one character longer than the whole text can never be contained, and an empty
        // needle is never found either.
        EXPECT_FALSE(ContainsLowered(hay, lowered + QStringLiteral("я")));
        EXPECT_FALSE(ContainsLowered(hay, QString()));
    }
}

// Rows are numbered from 1 and Find returns 0 for no match. The start row itself is never checked,
// and the search does not wrap around.
TEST(CatalogueSearch, StepSearchDownAndUp)
{
    // Rows 1..4 of the grid are indexed; rows 5 and 6 lie below the last record.
    CatalogueIndex index;
    for (const auto &[code, name, price] : {std::array<const char *, 3>{"A1", "Молоко", "10,00"},
                                            {"A2", "Хлеб", "20,00"},
                                            {"A3", "молоко топлёное", "30,00"},
                                            {"A4", "Сыр", "10,50"}})
        index.Add({QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(price), {}, {}});
    const auto down = SearchDirection::Down, up = SearchDirection::Up;
    // Worked example, "0,5" from row 1 down: "20,00" and "30,00" fail, and row 4's "10,50"
    // contains it, so the result is 4. "A1Мол" and "00A2" show that each cell is matched on its
    // own, never joined to the next cell or row.
    const struct {
        const char *what, *text;
        int from;
        SearchDirection dir;
        int found;
    } cases[] = {
        {"from the first row down: the selected row is skipped", "молоко", 1, down, 3},
        {"down finds the next match", "A", 2, down, 3},
        {"down from the last filled row finds nothing", "A", 4, down, 0},
        {"down from a row below the records finds nothing", "A", 6, down, 0},
        {"from the last row up", "МОЛОКО", 6, up, 3},
        {"up reaches row 1", "молоко", 3, up, 1},
        {"up from row 1 finds nothing", "A", 1, up, 0},
        {"up from row 2 finds row 1", "A", 2, up, 1},
        {"the nearest of code, name and price", "0,5", 1, down, 4},
        {"a text across two cells is no match", "A1Мол", 0, down, 0},
        {"a text across two rows is no match", "00A2", 0, down, 0},
        {"no match", "кефир", 1, down, 0},
        {"empty text", "", 1, down, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(index.Find(SearchQuery(QString::fromUtf8(c.text), true, true, true), c.from, c.dir), c.found);
    }
    // "10," is only in prices, so a name-only query finds nothing.
    EXPECT_EQ(index.Find(SearchQuery("10,", false, true, false), 0, down), 0) << "price not chosen";
    // From row 5 up, the price "10,50" in row 4 comes before the "10,00" in row 1.
    EXPECT_EQ(index.Find(SearchQuery("10,", false, false, true), 5, up), 4);
    // After Clear the index holds no rows, so any search gives 0.
    index.Clear();
    EXPECT_EQ(index.Find(SearchQuery("A", true, true, true), 0, down), 0);
}

// The index finds what a look at every row finds, from every row in both directions.
TEST(CatalogueSearch, StepSearchIndexAgreesWithMatchingRowByRow)
{
    // Rows are built so that codes repeat and some names are empty. For example, i=1 and i=24 both
    // give code K7, and every third name is empty.
    struct Row {
        QString code, name, price;
    };
    std::vector<Row> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({QStringLiteral("K%1").arg(i * 7 % 23), i % 3 ? QStringLiteral("Чай № %1;").arg(i) : QString(),
                        QStringLiteral("%1,5").arg(i % 11)});
    CatalogueIndex index;
    for (const Row &r : rows)
        index.Add({r.code, r.name, r.price, {}, {}});
    EXPECT_EQ(index.Rows(), 40);
    // The texts cover code prefixes, digits found in all three fields, a name in capitals, dropped
    // ';', and "zz", which never matches.
    const char *texts[] = {"K1", "1", "чай № 1", "ЧАЙ", "5", ",5", "№ 3;", "K", "1,", "zz"};
    for (const char *text : texts) {
        // Choices 1 to 7 are every non-empty set of the three fields.
        for (int choice = 1; choice < 8; ++choice) {
            const SearchQuery q(QString::fromUtf8(text), choice & 1, choice & 2, choice & 4);
            auto matches = [&](int r) {
                // Rows outside 1..40 never match, so starts at 0, 41 and 42 test searching from
                // outside the records.
                return r >= 1 && r <= 40 && q.Matches(rows[size_t(r - 1)].code, rows[size_t(r - 1)].name,
                                                      rows[size_t(r - 1)].price);
            };
            // Start rows run from above the first record to two rows below the last.
            for (int from = 0; from <= 42; ++from) {
                int down = 0, up = 0;
                // Each scan stops at its first hit, which gives the nearest match in that
                // direction, as Find must.
                for (int r = from + 1; r <= 42 && !down; ++r)
                    down = matches(r) ? r : 0;
                for (int r = from - 1; r >= 1 && !up; --r)
                    up = matches(r) ? r : 0;
                SCOPED_TRACE(testing::Message() << text << " choice " << choice << " from " << from);
                EXPECT_EQ(index.Find(q, from, SearchDirection::Down), down);
                EXPECT_EQ(index.Find(q, from, SearchDirection::Up), up);
            }
        }
    }
}

// SearchSnapshot returns 0-based positions in the snapshot. The empty Ttbl at position 2 still
// takes up a position, so the later hits are 3 and 4.
TEST(CatalogueSearch, SnapshotSearchListsEachMatchOnceInCatalogueOrder)
{
    auto entry = [](const char *code, const char *name, const char *price) {
        // The five fields are code, name, a fixed "1", price and date; only code, name and price
        // are searched.
        return Ttbl{{QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("1"), QString::fromUtf8(price),
                     QStringLiteral("05.12.06")}};
    };
    const QVector<Ttbl> snapshot = {entry("AB1", "ab молоко", "10,00"), entry("C2", "Хлеб", "20,00"), Ttbl{},
                                    entry("AB3", "Сыр", "ab"), entry("D4", "кефир AB", "40,00")};
    EXPECT_EQ(SearchSnapshot(snapshot, SearchQuery("AB", true, true, false)), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(SearchSnapshot(snapshot, SearchQuery("AB", true, false, false)), (std::vector<int>{0, 3}));
    EXPECT_EQ(SearchSnapshot(snapshot, SearchQuery("ab", false, false, true)), (std::vector<int>{3}));
    EXPECT_TRUE(SearchSnapshot(snapshot, SearchQuery("", true, true, true)).empty());
}

class CatalogueTable : public viewtest::InStore {};

TEST_F(CatalogueTable, RecordsRowsAndBarcodes)
{
    // Record 1 fills barcode fields 6 and 9 and leaves 7 and 8 empty. Record 2 has no date and no
    // barcodes.
    viewtest::WriteCatalogue({{"A1", "Молоко", "62.5", "05.12.06", "шт", "4600000000017", "", "", "2000000000015"},
                              {"A2", "Хлеб", "40", "", "шт"}});
    TDBF dbf;
    std::vector<QStringList> cells;
    const auto report = ReadCatalogue(dbf, [&](int recNo, const CatalogueRecord &r) {
        // A row's cells are the record number, code, name, barcode count, price with a comma and
        // two decimals, and date. So "62.5" becomes "62,50" and "40" becomes "40,00".
        const auto row = r.Cells(recNo);
        cells.push_back(QStringList(row.begin(), row.end()));
    });
    EXPECT_TRUE(report.complete());
    // ReadCatalogue leaves the table closed once it is done.
    EXPECT_FALSE(dbf.Active());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], (QStringList{"1", "A1", "Молоко", "2", "62,50", "05.12.06"})) << "barcodes in fields 6 and 9";
    EXPECT_EQ(cells[1], (QStringList{"2", "A2", "Хлеб", "0", "40,00", ""}));

    // BarcodesOf lists the non-empty barcodes in field order, skipping empty fields in between. It
    // also closes the table again.
    EXPECT_EQ(BarcodesOf(dbf, 1), (QStringList{"4600000000017", "2000000000015"}));
    EXPECT_TRUE(BarcodesOf(dbf, 2).isEmpty());
    EXPECT_TRUE(BarcodesOf(dbf, 3).isEmpty()) << "a row below the last record";
    EXPECT_FALSE(dbf.Active());
}

TEST_F(CatalogueTable, BadTablesGiveNoRows)
{
    TDBF dbf;
    int visited = 0;
    auto count = [&](int, const CatalogueRecord &) { ++visited; };
    // With no table, the report says it was not opened, and BarcodesOf gives an empty list.
    EXPECT_FALSE(ReadCatalogue(dbf, count).opened) << "missing table";
    EXPECT_TRUE(BarcodesOf(dbf, 1).isEmpty());

    // Seven fields: barcodes 6 and 7 are there, 8 to 10 are not.
    dbftest::WriteTextTable(QStringLiteral("base\\database.dbf"), 7, {{"A1", "x", "1", "", "", "111", "222"}});
    // With fewer fields than the catalogue has, the read is incomplete and the callback never
    // runs, yet BarcodesOf keeps the two barcodes it could read.
    EXPECT_FALSE(ReadCatalogue(dbf, count).complete());
    EXPECT_EQ(visited, 0) << "a record that cannot be read in full gives no row";
    EXPECT_EQ(BarcodesOf(dbf, 1), (QStringList{"111", "222"})) << "the list keeps what was read";
    EXPECT_FALSE(dbf.Active());
}

// While the window loads, the exchange module appends: the load shows the records
// counted at open.
TEST_F(CatalogueTable, RecordsAppendedDuringTheLoadWaitForTheNextLoad)
{
    viewtest::WriteCatalogue(viewtest::Goods(3));
    TDBF dbf, module;
    std::vector<int> seen;
    // During the callback for record 1, a second handle appends a record and posts it.
    ReadCatalogue(dbf, [&](int recNo, const CatalogueRecord &) {
        seen.push_back(recNo);
        if (recNo == 1) {
            module.SetTableName(QStringLiteral("base\\database.dbf"));
            module.Open();
            module.Append();
            module.SetFieldData(1, QStringLiteral("NEW"));
            module.Post();
            module.Close();
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    seen.clear();
    ReadCatalogue(dbf, [&](int recNo, const CatalogueRecord &) { seen.push_back(recNo); });
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(CatalogueTable, BarcodeLookup)
{
    // The barcode 777 is in field 7 of A1 and in field 10, the last barcode field, of A3.
    viewtest::WriteCatalogue({{"A1", "Молоко", "1", "", "", "4600000000017", "777"},
                              {"A2", "Хлеб", "2", "", "", "4600000000024"},
                              {"A3", "Сыр", "3", "", "", "", "", "", "", "777"},
                              {"A4", "Кефир", "4", "", "", "4600000000048"}});
    TDBF dbf;
    CatalogueIndex index;
    ReadCatalogue(dbf, [&](int, const CatalogueRecord &r) { index.Add(r); });
    // BarcodeRows lists every row holding the barcode, in ascending order.
    EXPECT_EQ(index.BarcodeRows(u"777"), (std::vector<int>{1, 3}));

    // The search starts just after the selected row, wraps to the top, and comes back to the
    // selected row last. For 777 from row 1 it finds 3, and from row 3 it wraps to 1. For
    // 4600000000024 from row 2 it checks rows 3, 4 and 1, then finds row 2 itself.
    const struct {
        const char *what, *barcode;
        int current, found;
    } cases[] = {
        {"anywhere below the selection", "4600000000024", 1, 2},
        {"above the selection too", "4600000000017", 4, 1},
        {"the selected row itself", "4600000000024", 2, 2},
        {"a shared barcode: the next one after the selection", "777", 1, 3},
        {"... then again from the top", "777", 3, 1},
        {"the last barcode field", "777", 2, 3},
        {"the start of a barcode is no barcode", "46000000000", 1, 0},
        {"nor is its end", "0000000017", 1, 0},
        {"nor two of them", "4600000000017" "\xEF\xBF\xBF" "777", 1, 0}, // joined by U+FFFF
        {"unknown", "4600000000099", 1, 0},
        {"empty", "", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only a whole barcode matches; a prefix, a suffix or two joined barcodes do not.
        EXPECT_EQ(FindBarcode(dbf, index, QString::fromUtf8(c.barcode), c.current), c.found);
        EXPECT_FALSE(dbf.Active());
    }

    // The table changed since the index was built: a candidate is confirmed in the table.
    viewtest::WriteCatalogue({{"A1", "Молоко", "1", "", "", "4600000000099"}});
    // The index still lists row 1 for 4600000000017, but the rewritten table now holds another
    // barcode there, so the candidate fails the table check and 0 is returned.
    EXPECT_EQ(FindBarcode(dbf, index, QStringLiteral("4600000000017"), 1), 0);
    EXPECT_EQ(FindBarcode(dbf, index, QStringLiteral("4600000000024"), 1), 0) << "record 2 is gone";
}

} // namespace
