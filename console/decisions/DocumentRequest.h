#pragma once
// Decisions of the document request window (TForm16): the documents of the list, the
// checks of "Добавить в список" and the file getdoc.lst that asks the exchange module
// for them.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace xr::documents {

// The two document types of ComboBox1, in their order.
inline const QString MovementType = QStringLiteral("ПеремещениеТоваров");
inline const QString SurplusType = QStringLiteral("ВводИзлишковТоваров");
inline const QStringList &DocumentTypes()
{
    static const QStringList types{MovementType, SurplusType};
    return types;
}
inline const QString ChooseTypePrompt = QStringLiteral("Выбирите тип документа");

struct Document {
    QString number; // as typed, blanks at both ends removed
    QString type;
    QDate date;
    bool operator==(const Document &) const = default;
};

// The line of ListBox1: number, blank, type, blank, date in the regional short date.
QString ListLine(const Document &d);

// Messages of "Добавить в список" and "Запросить документы".
inline const QString NumberMissing = QStringLiteral("Не указан номер документа!");
inline const QString TypeMissing = QStringLiteral("Не выбран тип документа!");
// A ";" (the file's separator), a control character or one code page 1251 cannot hold.
inline const QString NumberInvalid = QStringLiteral("Недопустимый символ в номере документа!");
inline const QString AlreadyListed = QStringLiteral("Этот документ уже есть в списке!");
inline const QString ListEmpty = QStringLiteral("Список документов пуст! Добавьте документы в список.");

// Why a document cannot join the list (the message to show); empty when it can.
// `typeChosen` is false while ComboBox1 shows no entry.
QString CheckDocument(const Document &d, bool typeChosen, const QList<Document> &listed);

// The line of getdoc.lst: "<number>;<type>;<dd.MM.yyyy>".
QString FileLine(const Document &d);
// The whole file for `documents` in code page 1251, each line ended by CR LF. Lines of
// an earlier list (`earlier`, the bytes of a getdoc.lst not yet taken by the exchange
// module) come first and are kept; a document already there is not written twice.
QByteArray ListFile(const QByteArray &earlier, const QList<Document> &documents);

// Writes getdoc.lst into the current folder: under a temporary name "getdoc.lst.XXXXXX"
// in the same folder, then renamed, so the exchange module never sees half a list; the
// temporaries of a write killed half-way go with the next write. A list the
// module has not taken yet is extended, not replaced. False with the reason in `error`.
bool WriteDocumentList(const QList<Document> &documents, QString &error);

} // namespace xr::documents
