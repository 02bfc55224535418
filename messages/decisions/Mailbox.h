#pragma once
// Decisions of the mailbox (Почта) and the attachment viewer (Вложение): the cells of a
// list row, when a message becomes read, and the read mark itself.
#include "DBF.h"

#include <QString>
#include <QStringList>

namespace xr::mailbox {

inline constexpr int ListColumns = 6;
inline constexpr int InitialRows = 25; // header and 24 data rows; one more per record beyond
inline constexpr int ReadColumn = 4;       // "Прочитан:"
inline constexpr int AttachmentColumn = 5; // "Вложение:"

inline const QString No = QStringLiteral("Нет");   // "Прочитан:" / "Вложение:" for "0"
inline const QString Yes = QStringLiteral("Да");   // "Прочитан:" for any other flag
inline const QString Has = QStringLiteral("Есть"); // "Вложение:" for any other flag

// Header texts of columns 0..5.
QStringList HeaderCells();

// Column "№ П.": characters 6..10 of the package name as a decimal number without
// leading zeros (messg00042.zip gives 42); empty when they are not five digits.
QString PackageNumberText(const QString &packageName);

// The six cells of list row n from the fields of the current record of mail_down.dbf.
QStringList RowCells(int n, const TDBF &table);

// Showing the text of a message marks it read only when it has no attachment (column
// "Вложение:" reads "Нет") and its flag is still "0"; a message with an attachment
// becomes read when its attachment is viewed.
bool MarksReadWhenShown(const QString &attachmentCell, const QString &readFlag);
bool MarksReadWhenViewed(const QString &readFlag);

// Writes the read flag "1" into the current record.
void MarkRead(TDBF &table);

// What the text pane builds for one body: any body is shown at once, whatever its size
// and shape. text.rtf is unpacked up to MaxBodyEntryBytes (a larger one is not unpacked
// at all); of the body read, MaxBodyChars characters in MaxBodyParagraphs paragraphs are
// shown, a paragraph longer than MaxBodyParagraphChars goes on in a new one, and after
// MaxBodyFormatRuns changes of formatting the text goes on in the formatting it has then.
inline constexpr qint64 MaxBodyEntryBytes = qint64(8) << 20;
inline constexpr qsizetype MaxBodyChars = 500000; // some 250 pages
inline constexpr int MaxBodyParagraphs = 20000;
inline constexpr int MaxBodyParagraphChars = 2048;
inline constexpr int MaxBodyFormatRuns = 10000;

inline const QString BodyCutNote = QStringLiteral("Сообщение показано не полностью.");

// The note under a body: BodyCutNote when the bounds cut it or when it was too large to
// unpack; empty when it is shown whole.
QString BodyNote(bool cut, bool tooLargeToUnpack);

} // namespace xr::mailbox
