// The table component on any file: open shared, walk every record with Next, read
// every field, read the header facts; errors are raised as ED, nothing else may happen.
#include "DBF.h"
#include "FuzzSupport.h"
#include "TableWalk.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString dir = xr::fuzz::ScratchDir(QStringLiteral("dbf"));
    static const QString path = dir + QStringLiteral("/table.dbf");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    TDBF dbf;
    xr::storage::WithSharedTable(dbf, path, [&](xr::storage::WalkReport &r) {
        dbf.VersionByte();
        dbf.LastUpdate();
        dbf.HeaderRecordCount();
        for (int f = 1; f <= dbf.FieldCount(); ++f)
            dbf.FieldInfo(f);
        xr::storage::WalkRecords(
            dbf,
            [&](int) {
                QString value;
                for (int f = 1; f <= dbf.FieldCount() + 1; ++f) { // one past the last: an error
                    try {
                        dbf.GetFieldData(f, value);
                    } catch (const ED &) {
                    }
                }
            },
            r);
        if (dbf.RecordCount() > 0) {
            dbf.GoToRecord(dbf.RecordCount());
            dbf.Prior();
        }
    });
    return 0;
}
