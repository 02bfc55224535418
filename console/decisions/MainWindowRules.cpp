#include "MainWindowRules.h"

#include "CodePage.h"
#include "Files.h"

StatusColour ListBox1Colour(const QString &text)
{
    StatusColour c = StatusColour::Normal;
    if (text.contains(QStringLiteral("включена")))
        c = StatusColour::Green;
    if (text.contains(QStringLiteral("НЕ ДОСТУПНА")))
        c = StatusColour::Red;
    return c;
}

StatusColour ListBox3Colour(const QString &text)
{
    if (text.contains(QStringLiteral("НЕ ПОДКЛЮЧЕН")) || text.contains(QStringLiteral("ВЫКЛЮЧЕН")))
        return StatusColour::Red;
    return StatusColour::Green;
}

QString BuildVersionMessage(const QString &versionTxtWinPath)
{
    QByteArray raw;
    QString line = QStringLiteral("Не установлена");
    if (xr::platform::readFile(versionTxtWinPath, raw, 1 << 20)) {
        const qsizetype nl = raw.indexOf('\n');
        QByteArray first = nl < 0 ? raw : raw.left(nl);
        if (first.endsWith('\r'))
            first.chop(1);
        line = xr::platform::decode(first, xr::platform::CodePage::Win1251);
    }
    return QStringLiteral("Версия сборки: ") + line;
}
