/*
 * Pure helpers for composing an outgoing message, with no shared state. They check recipients,
 * subject and body, and build the user-facing error texts. They encode the subject file in
 * Windows-1251, pick the next free package name and assemble the fields of a queue record. They
 * also find the first field that is too wide or not encodable in the table's code page.
 */
#include "Composer.h"

#include "CodePage.h"
#include "ExchangeContract.h"
#include "Gvar.h"

namespace xr::composer {

namespace ex = xr::exchange;
using xr::platform::CodePage;

QString CheckMessage(int recipients, const QString &subject, bool bodyEmpty)
{
    // Checks run in a fixed order and the first failure wins, so zero recipients is reported even
    // when the subject is also empty. An empty result means the message may be sent.
    if (recipients < 1)
        return NoRecipient;
    if (subject.isEmpty())
        return NoSubject;
    if (bodyEmpty)
        return NoBody;
    return QString();
}

namespace {
// Appended only to the table and folder failures; the subject-encoding and subject-length messages
// do not promise the text was kept.
const QString kKept = QStringLiteral(" Тема и текст сообщения сохранены, его можно отправить ещё раз.");
} // namespace

QString UnwritableSubjectMessage(const QString &characters)
{
    return QStringLiteral("В теме сообщения есть знаки, которых нет в кодировке Windows-1251: ") + characters +
           QStringLiteral(". Сообщение не отправлено.");
}

QString SubjectTooLongMessage(int width)
{
    return QStringLiteral("Тема сообщения длиннее %1 знаков. Сообщение не отправлено.").arg(width);
}

QString FieldTooNarrowMessage(int field, int width)
{
    // A negative width means the field does not exist. For example, field 3 with width 10 reads "в
    // поле 3 помещается только 10 знаков".
    const QString what = width < 0 ? QStringLiteral("нет поля %1").arg(field)
                                   : QStringLiteral("в поле %1 помещается только %2 знаков").arg(field).arg(width);
    return QStringLiteral("Сообщение не отправлено: в таблице ") + ex::MailUpTable + QLatin1Char(' ') + what +
           QLatin1Char('.') + kKept;
}

QString TableUnavailableMessage()
{
    return QStringLiteral("Сообщение не отправлено: не могу открыть ") + ex::MailUpTable + QLatin1Char('.') + kKept;
}

QString NoFreeNameMessage()
{
    return QStringLiteral("Сообщение не отправлено: в папке ") + ex::MailUploadFolder +
           QStringLiteral(" заняты все номера пакетов.") + kKept;
}

QString NotPlacedMessage(const QString &package)
{
    return QStringLiteral("Сообщение не отправлено: не могу поместить пакет ") + package + QStringLiteral(" в папку ") +
           ex::MailUploadFolder + QLatin1Char('.') + kKept;
}

QString NotRecordedMessage(const QString &error)
{
    return QStringLiteral("Сообщение не отправлено: не могу записать ") + ex::MailUpTable + QStringLiteral(" (") +
           error + QStringLiteral(").") + kKept;
}

QString NotInTableCodePageMessage(int field, const QString &characters, CodePage cp)
{
    // The subject field is named by its meaning; any other field only by its number.
    const QString where = field == ex::mail_up::Subject ? QStringLiteral("в теме сообщения")
                                                        : QStringLiteral("в поле %1").arg(field);
    return QStringLiteral("Сообщение не отправлено: ") + where + QStringLiteral(" есть знаки, которых нет в кодировке ") +
           xr::platform::codePageName(cp) + QStringLiteral(" таблицы ") + ex::MailUpTable + QStringLiteral(": ") + characters + QLatin1Char('.') +
           kKept;
}

QString Unwritable(const QString &text, CodePage cp) { return xr::platform::unencodable(text, cp); }

std::optional<QByteArray> SubjectFile(const QString &subject)
{
    // No subject file is produced when the subject has characters outside Windows-1251.
    auto bytes = xr::platform::encode(subject, CodePage::Win1251);
    if (!bytes)
        return std::nullopt;
    return *bytes + QByteArrayLiteral("\r\n");
}

namespace {
QString nameOf(int number)
{
    // The number is zero-padded to PackageDigits. If that is 5, then 42 yields the prefix, "00042"
    // and the suffix.
    return ex::PackagePrefix + QString::number(number).rightJustified(ex::PackageDigits, u'0') + ex::PackageSuffix;
}
} // namespace

std::optional<QString> NextPackageName(const std::optional<QString> &lastPackage,
                                       const std::function<bool(const QString &)> &taken)
{
    constexpr int numbers = 100000; // five digits
    int next = 1;
    if (lastPackage) {
        // PackageNumberFirstChar counts from 1, hence the -1. A name too short to hold all the
        // digits is treated as having no number.
        const QStringView digits = QStringView(*lastPackage).mid(ex::PackageNumberFirstChar - 1, ex::PackageDigits);
        const auto n = digits.size() == ex::PackageDigits ? DigitsValue(digits) : std::nullopt;
        // The count wraps, so 99999 is followed by 0. Without a readable last name the search
        // starts at 1.
        if (n)
            next = int((*n + 1) % numbers);
    }
    // Each of the 100000 numbers is tried once, from `next` onward with wrap-around. A null
    // `taken` accepts the first candidate; if every name is taken the result is empty.
    for (int tries = 0; tries < numbers; ++tries) {
        const QString name = nameOf((next + tries) % numbers);
        if (!taken || !taken(name))
            return name;
    }
    return std::nullopt;
}

QString RecipientsText(const QStringList &recipients)
{
    QString out;
    // Every recipient, the last included, is followed by ';'; an empty list gives an empty string.
    for (const QString &r : recipients)
        out += r + QLatin1Char(';');
    return out;
}

int FirstUnfitField(const QStringList &fields, const QList<int> &widths)
{
    // Returns the 1-based number of the first field that is longer than its width or has no width,
    // and 0 when all fit. For example, fields "abc" and "defgh" with widths 5 and 3 give 2.
    for (int i = 0; i < fields.size(); ++i)
        if (i >= widths.size() || fields[i].size() > widths[i])
            return i + 1;
    return 0;
}

Unstorable FirstUnstorableField(const QStringList &fields, CodePage cp)
{
    // An empty result from Unwritable means the field fits; the first field that does not is
    // returned with its offending characters.
    for (int i = 0; i < fields.size(); ++i) {
        const QString bad = Unwritable(fields[i], cp);
        if (!bad.isEmpty())
            return {i + 1, bad};
    }
    return {};
}

QStringList QueuedRecord(const QString &package, const QString &stamp, const QString &subject,
                         const QString &recipients)
{
    namespace mu = ex::mail_up;
    // The list has Reserved entries, so Reserved is the last field number; field numbers are
    // 1-based and fields not set here stay empty.
    QStringList fields(mu::Reserved);
    fields[mu::Package - 1] = package;
    fields[mu::Stamp - 1] = stamp;
    fields[mu::SentFlag - 1] = mu::Unsent;
    fields[mu::Subject - 1] = subject;
    fields[mu::Recipients - 1] = recipients;
    fields[mu::Reserved - 1] = QStringLiteral("0");
    return fields;
}

} // namespace xr::composer
