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

} // namespace xr::mailbox
