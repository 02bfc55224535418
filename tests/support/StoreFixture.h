#pragma once
// The one store folder fixture: a temporary store folder, its files and tables, and
// (withConsole) a copy of the real console in it, run there as a user would start it
// (current folder = program folder). Stand-in programs build on it (StandInStore).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A small mail table: `flagField` character fields; field 1 a package name and the
// last field one flag value per record (mail_down: 4, mail_up: 3).
void WriteFlagTable(const QString &path, int flagField, const QStringList &flags);

class StoreFolder {
public:
    // withBase: create the base folder; the console needs it for its cash book.
    // withConsole: copy the console and the files delivered beside it.
    explicit StoreFolder(bool withBase = true, bool withConsole = true);
    virtual ~StoreFolder();
    StoreFolder(const StoreFolder &) = delete;
    StoreFolder &operator=(const StoreFolder &) = delete;

    // The store lies one level inside a temporary folder of its own, so a file that
    // escapes the store ("..") still lands in a folder the test owns and can see.
    QString path(const QString &relative = QString()) const;
    void write(const QString &relative, const QByteArray &content = QByteArray()) const;
    void mkdir(const QString &relative) const;
    // Every record of a table below the folder (see dbftest::ReadTable).
    QList<QStringList> table(const QString &relative) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;
    QString startupDir() const { return startup_.path(); }
    // Messages the console showed, one per line (XR_MESSAGE_LOG).
    QStringList messages() const;
    // A stand-in program: a shell script that appends a line to ran_<name> each time
    // it starts, then runs `body`.
    void standIn(const QString &name, const QString &body = QString()) const;
    int starts(const QString &name) const;
    // What the running console shows (XR_UI_DUMP): the values of one element, in order.
    QStringList shown(const QString &element) const;
    // Waits until cond() holds; false on timeout.
    static bool waitFor(const std::function<bool()> &cond, int ms);

    // Starts one console of this store; the caller owns the process. launcher: a
    // command that runs it (for example inside a network namespace); empty: directly.
    std::unique_ptr<QProcess> start(const QStringList &extraEnv = {}, const QStringList &launcher = {}) const;
    // Waits for the process to end by itself; false on timeout.
    static bool waitEnd(QProcess &p, int ms);
    // Ends a console the way the store's other programs do: terminate.txt.
    bool terminate(QProcess &p, int ms = 5000) const;

private:
    QTemporaryDir dir_;
    QTemporaryDir startup_;
};
