#pragma once
// Decisions of the message composer (Отправка сообщения): the checks before sending,
// the subject file of a package, the next package name and the record of a queued
// message in mail_up.dbf.
#include "CodePage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace xr::composer {

inline const QString NoRecipient = QStringLiteral("Вы забыли выбрать адресата");
inline const QString NoSubject = QStringLiteral("Вы забыли вписать Тему сообщения!");
inline const QString NoBody = QStringLiteral("Вы забыли вписать Текст сообщения!!");

inline const QString CannotWriteSubject = QStringLiteral("Не могу записать temp\\them.txt");
inline const QString CannotWriteBody = QStringLiteral("Не могу записать temp\\text.rtf");
inline const QString Sent = QStringLiteral("Сообщение отправлено!");

// Messages of a sending that did not queue the message; subject and body stay in the
// window for another try.
QString UnwritableSubjectMessage(const QString &characters);
QString SubjectTooLongMessage(int width);
// A field of the record that the table cannot hold (width -1: the table has no such field).
QString FieldTooNarrowMessage(int field, int width);
QString TableUnavailableMessage();
QString NoFreeNameMessage();
QString NotPlacedMessage(const QString &package);
QString NotRecordedMessage(const QString &error);
// A field of the record has characters that the table's code page has no place for
// (the subject named as such).
QString NotInTableCodePageMessage(int field, const QString &characters, xr::platform::CodePage cp);

// The message of the first failed check (recipients, subject, body, in that order);
// empty when the message may be sent.
QString CheckMessage(int recipients, const QString &subject, bool bodyEmpty);

// Characters of a text that the code page has no place for (each once, in order);
// empty when the text can be written.
QString Unwritable(const QString &text, xr::platform::CodePage cp = xr::platform::CodePage::Win1251);
// them.txt: the subject in Windows-1251 and CR LF; nullopt when a character has no
// place in the code page.
std::optional<QByteArray> SubjectFile(const QString &subject);

// The name of the next package from the table's last record: characters 6..10 of its
// field 1 as a number, plus one, as five digits (after 99999 comes 00000); messg00001.zip
// for an empty table, and also when those characters are not five digits. A name for
// which `taken` answers true (a package still waiting in the upload folder) is passed
// over for the next number, so a queued message is never overwritten; nullopt when
// every number is taken.
std::optional<QString> NextPackageName(const std::optional<QString> &lastPackage,
                                       const std::function<bool(const QString &)> &taken);

// Field 5: every recipient followed by ";".
QString RecipientsText(const QStringList &recipients);

// Fields 1..6 of the record of a queued message (sent flag and field 6 "0").
QStringList QueuedRecord(const QString &package, const QString &stamp, const QString &subject,
                         const QString &recipients);

// The first field (1-based) whose value is longer than the table's field of that number,
// or that the table lacks; 0 when the record fits. widths: the table's field widths.
int FirstUnfitField(const QStringList &fields, const QList<int> &widths);

// The first field whose value has characters that the table's code page cannot hold,
// with those characters; field 0 when every value can be stored. Checked before the
// package is made, so that a record the table would refuse half-way is never begun.
struct Unstorable {
    int field = 0;
    QString characters;
};
Unstorable FirstUnstorableField(const QStringList &fields, xr::platform::CodePage cp);

} // namespace xr::composer
