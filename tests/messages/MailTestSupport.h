#pragma once
// A store folder for the mail and orders windows (made the current folder), packages
// made by Info-ZIP's zip and crafted ones, and the mail tables laid out as the exchange
// module makes them.
#include "CodePage.h"
#include "DbfFixture.h"
#include "ExternalTools.h"
#include "StoreFixture.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mailtest {

using Entries = QList<QPair<QString, QByteArray>>;

// A small RTF body: its text in code page 1251 as \'xx escapes.
inline QByteArray rtfOf(const QString &text)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20 ";
    const QByteArray bytes = xr::platform::encode(text, xr::platform::CodePage::Win1251).value();
    for (const char c : bytes) {
        if (uchar(c) < 0x80)
            out += c;
        else
            out += "\\'" + QByteArray::number(uchar(c), 16);
    }
    return out + "\\par}";
}

// The current folder as a store: base\, temp\, mail\download\, mail\upload\.
class MailStore : public StoreFolder {
public:
    MailStore() : StoreFolder(true, false)
    {
        old_ = QDir::currentPath();
        QDir::setCurrent(path());
        for (const char *d : {"temp", "mail/download", "mail/upload"})
            mkdir(QLatin1String(d));
    }
    ~MailStore() override { QDir::setCurrent(old_); }

    // Files of a folder of the store, sorted.
    QStringList files(const QString &relative) const
    {
        return QDir(path(relative)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // A package made by Info-ZIP's zip at its highest compression, entries in this order.
    void zipPackage(const QString &relative, const Entries &entries) const
    {
        QTemporaryDir scratch;
        QStringList args{"-9", "-j", "-q", path(relative)};
        for (const auto &[name, bytes] : entries) {
            ASSERT_TRUE(dbftest::writeAll(scratch.filePath(name), bytes));
            args << scratch.filePath(name);
        }
        ASSERT_EQ(RunTool("zip", args).exitCode, 0) << relative.toStdString();
    }
    // A package with names zip would never store ("../x", "/x", links): Python's zipfile.
    // Each entry is name, content and whether it is a symbolic link.
    void craftedPackage(const QString &relative, const QList<std::tuple<QString, QByteArray, bool>> &entries) const
    {
        QString script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
        QStringList args{path(relative)};
        int i = 2;
        for (const auto &[name, bytes, link] : entries) {
            script += QString("i = zipfile.ZipInfo(sys.argv[%1])\n").arg(i);
            if (link)
                script += "i.external_attr = 0o120777 << 16\ni.create_system = 3\n";
            script += QString("z.writestr(i, bytes.fromhex(sys.argv[%1]))\n").arg(i + 1);
            args << name << QString::fromLatin1(bytes.toHex());
            i += 2;
        }
        script += "z.close()\n";
        const auto r = RunPython(script, args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // base\mail_down.dbf and base\mail_up.dbf with the exchange module's fields.
    void mailDown(const dbftest::Rows &rows) const
    {
        dbftest::WriteTable(path("base/mail_down.dbf"),
                            {{"FILENAME", fkCharacter, 20}, {"DATE", fkCharacter, 30}, {"THEME", fkCharacter, 254},
                             {"PROCHITAN", fkCharacter, 1}, {"VLOZHENIE", fkCharacter, 1}},
                            rows);
    }
    void mailUp(const dbftest::Rows &rows, int subjectWidth = 254) const
    {
        dbftest::WriteTable(path("base/mail_up.dbf"),
                            {{"FILENAME", fkCharacter, 20}, {"DATE", fkCharacter, 30}, {"OTPRAVLEN", fkCharacter, 1},
                             {"THEME", fkCharacter, subjectWidth}, {"ADRESAT", fkCharacter, 254}, {"FLAG", fkCharacter, 1}},
                            rows);
    }

private:
    QString old_;
};

} // namespace mailtest
