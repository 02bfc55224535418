// Appends records to a table in a loop, each one as the console's handlers do it:
// open shared, Append, fill the fields, Post, close. Started several times at once by
// the concurrent-append tests.
//
//   dbf_append_worker TABLE TAG COUNT
// Record i (1..COUNT) gets TAG in field 1 and i in field 2; field 3, when the table
// has one, is filled to its width so that every record is written whole.
#include "DBF.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int count = args.size() == 4 ? args[3].toInt(&ok) : 0;
    if (!ok || count < 1) {
        std::fputs("usage: dbf_append_worker TABLE TAG COUNT\n", stderr);
        return 2;
    }
    try {
        TDBF t;
        t.SetTableName(args[1]);
        for (int i = 1; i <= count; ++i) {
            t.Open();
            t.Append();
            t.SetFieldData(1, args[2]);
            t.SetFieldData(2, QString::number(i));
            if (t.FieldCount() >= 3)
                t.SetFieldData(3, QString(t.FieldInfo(3).Width, QLatin1Char('#')));
            t.Post();
            t.Close();
        }
    } catch (const ED &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
