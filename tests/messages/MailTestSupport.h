#pragma once
// A store folder for the mail and orders windows (made the current folder), packages
// made by Info-ZIP's zip and crafted ones, the mail tables laid out as the exchange
// module makes them, and running the command-line tools that check a package.
#include "CodePage.h"
#include "DbfFixture.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mailtest {

using Entries = QList<QPair<QString, QByteArray>>;

struct Run {
    int exitCode = -1;
    QString out;
};

// Runs a program to its end (60 s at most); stdout as UTF-8.
inline Run run(const QString &program, const QStringList &args, const QString &dir = QString())
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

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

// The current folder as a store: base\, temp\, mail\download\, mail\upload\. The store
// lies one level inside a temporary folder of its own, so its parent is the test's too.
class MailStore {
public:
    MailStore()
    {
        EXPECT_TRUE(dir_.isValid());
        old_ = QDir::currentPath();
        QDir(dir_.path()).mkdir("store");
        QDir::setCurrent(dir_.filePath("store"));
        for (const char *d : {"base", "temp", "mail/download", "mail/upload"})
            QDir().mkpath(QLatin1String(d));
    }
    ~MailStore() { QDir::setCurrent(old_); }
    MailStore(const MailStore &) = delete;
    MailStore &operator=(const MailStore &) = delete;

    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? dir_.filePath("store") : dir_.filePath("store/" + relative);
    }
    bool exists(const QString &relative) const { return QFile::exists(path(relative)); }
    QByteArray read(const QString &relative) const { return dbftest::readAll(path(relative)); }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        ASSERT_TRUE(dbftest::writeAll(path(relative), bytes)) << relative.toStdString();
    }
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
        ASSERT_EQ(run("zip", args).exitCode, 0) << relative.toStdString();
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
        const auto r = dbftest::runPython(script, args);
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
    dbftest::Rows table(const QString &relative) const { return dbftest::ReadTable(path(relative)); }

private:
    QTemporaryDir dir_;
    QString old_;
};

} // namespace mailtest
