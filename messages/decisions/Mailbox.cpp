/*
 * Builds the mailbox list's header and row cells from the current mail_down record and writes its
 * read flag. RowCells reads the record the table is positioned on, and MarkRead posts to that same
 * record, so the caller must move the table to the message's record before either. The two
 * MarksRead tests only compare texts: the cell already shown in the grid and the record's flag.
 */
#include "Mailbox.h"

#include "ExchangeContract.h"
#include "Gvar.h"

namespace xr::mailbox {

namespace ex = xr::exchange;
namespace md = xr::exchange::mail_down;

QStringList HeaderCells()
{
    return {QStringLiteral("№"),     QStringLiteral("Тема:"),     QStringLiteral("№ П."),
            QStringLiteral("Дата:"), QStringLiteral("Прочитан:"), QStringLiteral("Вложение:")};
}

QString PackageNumberText(const QString &packageName)
{
    // mid past the name's end yields a shorter view, so a name too short for the five characters
    // fails the size test instead of being read in part.
    const QStringView digits = QStringView(packageName).mid(ex::PackageNumberFirstChar - 1, ex::PackageDigits);
    if (digits.size() != ex::PackageDigits)
        return QString();
    const auto n = DigitsValue(digits);
    // Converting the value through a number is what drops the leading zeros; a view DigitsValue
    // rejects leaves the cell empty.
    return n ? QString::number(*n) : QString();
}

QStringList RowCells(int n, const TDBF &table)
{
    const QString package = table.GetFieldData(md::Package);
    return {QString::number(n),
            table.GetFieldData(md::Subject),
            PackageNumberText(package),
            table.GetFieldData(md::Date),
            table.GetFieldData(md::ReadFlag) == md::Unread ? No : Yes,
            table.GetFieldData(md::Attachment) == md::NoAttachment ? No : Has};
}

bool MarksReadWhenShown(const QString &attachmentCell, const QString &readFlag)
{
    return attachmentCell == No && readFlag == md::Unread;
}

bool MarksReadWhenViewed(const QString &readFlag) { return readFlag == md::Unread; }

void MarkRead(TDBF &table)
{
    // The flag is only set in the record buffer; Post stores it in the table.
    table.SetFieldData(md::ReadFlag, md::Read);
    table.Post();
}

QString BodyNote(bool cut, bool tooLargeToUnpack) { return cut || tooLargeToUnpack ? BodyCutNote : QString(); }

} // namespace xr::mailbox
