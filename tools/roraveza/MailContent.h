#pragma once
// Contents of the simulated head-office mail: subject, RTF body and, for some
// messages, a spreadsheet attachment (BIFF8 workbooks built into the program).
#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace sim {

struct MailMessage {
    QString subject;
    QStringList paragraphs; // the first one is shown bold, as a heading
    QString attachment;     // resource name of include.xls, empty for none
};

// A message of the head office to the store `storeName`; with an attachment when
// `withAttachment` is true.
MailMessage makeMessage(QRandomGenerator &rng, bool withAttachment, const QString &storeName);

// them.txt: the subject in code page 1251, ended by CR LF.
QByteArray themTxt(const QString &subject);

// A small RTF document (code page 1251); every non-ASCII character is written as
// a \'xx escape of its 1251 byte, or as \uN? when 1251 has no place for it.
QByteArray rtfDocument(const QStringList &paragraphs);

// The bytes of an attachment named by MailMessage::attachment; empty when unknown.
QByteArray attachmentData(const QString &name);
QStringList attachmentNames();

// The package name for number n: "messg" + five digits + ".zip".
QString packageName(int n);
// The number in a package name of that form; -1 for any other name.
int packageNumber(const QString &name);

} // namespace sim
