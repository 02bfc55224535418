#pragma once
// A reader of demo.spr written for the tests, independent of the code that writes it:
// checks the layout of every line and gives back the goods it lists.
#include "CodePage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace demospr {

struct Goods {
    QString code, barcode, name, price, exportValue;
    QStringList extraBarcodes; // from the "#" lines, in order
    bool operator==(const Goods &) const = default;
};

struct File {
    QList<Goods> goods;
    QString error; // the first layout fault, empty when the file is sound
};

// Values of one line: every value is followed by ";" (so the line ends with one).
inline std::optional<QStringList> values(const QString &line, int count)
{
    if (!line.endsWith(QLatin1Char(';')))
        return std::nullopt;
    QStringList v = line.chopped(1).split(QLatin1Char(';'));
    if (v.size() != count)
        return std::nullopt;
    return v;
}

inline File Read(const QByteArray &bytes)
{
    File f;
    if (!bytes.endsWith("\r\n")) {
        f.error = "the file does not end with CR LF";
        return f;
    }
    const QString text = xr::platform::decode(bytes.chopped(2), xr::platform::CodePage::Win1251);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() < 2 || lines[0] != "##@@&&" || lines[1] != "#") {
        f.error = "the file does not start with ##@@&& and #";
        return f;
    }
    for (int i = 2; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) {
            f.error = QString("line %1 has a bare line break").arg(i + 1);
            return f;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            const auto v = values(line.mid(1), 10);
            if (!v || f.goods.isEmpty() || (*v)[0] != f.goods.last().code || (*v)[2] != f.goods.last().name ||
                (*v)[3] != (*v)[2] || (*v)[4] != f.goods.last().price || v->mid(5) != QStringList{"0", "0", "0", "0", "1"}) {
                f.error = QString("line %1 is not an extra barcode line of the goods before it: ").arg(i + 1) + line;
                return f;
            }
            f.goods.last().extraBarcodes << (*v)[1];
            continue;
        }
        const auto v = values(line, 17);
        const QStringList zeros{"0", "0", "0", "0", "0", "0", "0", "0", "1"};
        if (!v || (*v)[3] != (*v)[2] || (*v)[5] != "0" || (*v)[6] != "0" || v->mid(8) != zeros) {
            f.error = QString("line %1 is not a main line: ").arg(i + 1) + line;
            return f;
        }
        f.goods.append({(*v)[0], (*v)[1], (*v)[2], (*v)[4], (*v)[7], {}});
    }
    return f;
}

} // namespace demospr
