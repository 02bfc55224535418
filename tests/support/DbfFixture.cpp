/*
 * Builds fixture tables through TDBF and reads them back through the shared table walk.
 * WriteTextTable names up to twelve character fields and passes them to WriteTable. WriteTable
 * creates the table, appends and posts one record per row, then closes it. ReadTable walks the
 * table and collects every field of every record.
 */
#include "DbfFixture.h"

#include "TableWalk.h"

namespace dbftest {

void WriteTable(const QString &path, const std::vector<FieldDef> &fields, const Rows &rows)
{
    TDBF t;
    t.SetTableName(path);
    for (const FieldDef &f : fields)
        t.AddFieldDefs(QString::fromLatin1(f.name), f.type, uint8_t(f.width), uint8_t(f.decimals));
    t.CreateTable();
    for (const QStringList &r : rows) {
        t.Append();
        for (int f = 0; f < r.size(); ++f)
            t.SetFieldData(f + 1, r[f]);
        t.Post();
    }
    t.Close();
}

void WriteTextTable(const QString &path, int fields, const Rows &rows, int width)
{
    std::vector<FieldDef> defs;
    static const char *const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    // Any fields beyond twelve are dropped, because only twelve names exist.
    for (int f = 0; f < fields && f < 12; ++f)
        defs.push_back({names[f], fkCharacter, width, 0});
    WriteTable(path, defs, rows);
}

Rows ReadTable(const QString &path)
{
    TDBF t;
    Rows rows;
    const auto report = xr::storage::WalkTable(t, path, [&](int) {
        QStringList row;
        for (int f = 1; f <= t.FieldCount(); ++f)
            row << t.GetFieldData(f);
        rows << row;
    });
    // A walk that failed anywhere yields no rows at all, never a partial list.
    return report.complete() ? rows : Rows();
}

} // namespace dbftest
