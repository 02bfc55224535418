/*
 * Builds the simulated head-office mail and the bytes the store expects for it. makeMessage picks
 * a template at random from the plain or the spreadsheet list, adds a store line and a signature,
 * and carries over the template's resource path. themTxt and rtfDocument turn the subject and
 * paragraphs into code page 1251 text, and attachmentData reads the resource that the message
 * names. packageName and packageNumber convert between a number and a "messgNNNNN.zip" name, each
 * rejecting what the other cannot produce.
 */
#include "MailContent.h"
#include "Gvar.h"

#include "CodePage.h"

#include <QFile>

namespace sim {

namespace {

// One canned message: a subject, always exactly three body paragraphs (the first becomes the bold
// heading), and an optional resource path.
struct Template {
    const char *subject;
    const char *body[3];
    const char *attachment; // nullptr: a message without attachment
};

const Template kPlain[] = {
    {"График работы в праздничные дни",
     {"Уважаемые коллеги!",
      "В праздничные дни магазин работает с 10:00 до 18:00. Просим довести график до всех продавцов и кассиров.",
      "Отчёты с касс отправлять ежедневно, как обычно."},
     nullptr},
    {"Санитарный день",
     {"Внимание!",
      "В последний четверг месяца проводится санитарный день. Магазин открывается в 12:00.",
      "Ответственный - заведующий магазином."},
     nullptr},
    {"Инвентаризация в конце месяца",
     {"Приказ о проведении инвентаризации",
      "Инвентаризация проводится в последний рабочий день месяца после закрытия магазина.",
      "Перед инвентаризацией запросите остатки из центральной базы (меню \"Документы\")."},
     nullptr},
    {"Акция \"Скидка выходного дня\"",
     {"Новая акция!",
      "В субботу и воскресенье скидка 10% на молочную продукцию. Ценники со скидкой поступят с товаром.",
      "Просим проверить цены на кассах после загрузки справочника."},
     nullptr},
    {"Поступление товара в четверг",
     {"Уведомление о поставке",
      "В четверг до 12:00 ожидается машина с бакалеей и напитками. Подготовьте место на складе.",
      "Накладные придут в программу обмена автоматически."},
     nullptr},
    {"Проверка кассовой книги",
     {"Напоминание",
      "Прошу своевременно заполнять кассовую книгу после закрытия каждой смены.",
      "Суммы инкассации указывать с копейками."},
     nullptr},
};

// Chosen when withAttachment is true; every entry has a non-null attachment, which attachmentNames
// relies on when it converts each one.
const Template kWithXls[] = {
    {"Изменение цен с понедельника",
     {"Уважаемые коллеги!",
      "С понедельника меняются цены на товары из приложенного списка. Новый справочник придёт с обменом.",
      "После загрузки проверьте ценники в торговом зале."},
     ":/roraveza/prices.xls"},
    {"План продаж на месяц",
     {"План продаж",
      "Во вложении план продаж по отделам на текущий месяц и фактические продажи за прошлый.",
      "Просим обратить внимание на отделы, отстающие от плана."},
     ":/roraveza/plan.xls"},
    {"Сверка остатков",
     {"Сверка остатков",
      "Во вложении остатки по данным центральной базы. Просим сверить их с фактическими.",
      "Расхождения сообщите ответным письмом до пятницы."},
     ":/roraveza/stock.xls"},
};

} // namespace

MailMessage makeMessage(QRandomGenerator &rng, bool withAttachment, const QString &storeName)
{
    // bounded(n) yields 0..n-1, so every template can be chosen; with three spreadsheet templates
    // the index is 0, 1 or 2.
    const Template &t = withAttachment ? kWithXls[rng.bounded(int(std::size(kWithXls)))]
                                       : kPlain[rng.bounded(int(std::size(kPlain)))];
    MailMessage m;
    m.subject = QString::fromUtf8(t.subject);
    for (const char *p : t.body)
        m.paragraphs << QString::fromUtf8(p);
    // Inserting at index 1 keeps the heading first and bold: without a store name the message has
    // four paragraphs, with one it has five.
    if (!storeName.isEmpty())
        m.paragraphs.insert(1, QStringLiteral("Магазин: ") + storeName + QLatin1Char('.'));
    m.paragraphs << QStringLiteral("Центральный офис");
    if (t.attachment)
        m.attachment = QString::fromUtf8(t.attachment);
    return m;
}

QByteArray themTxt(const QString &subject)
{
    // When the subject has no 1251 form, value_or yields an empty array and the file holds only CR
    // LF.
    return xr::platform::encode(subject, xr::platform::CodePage::Win1251).value_or(QByteArray()) + "\r\n";
}

QByteArray rtfDocument(const QStringList &paragraphs)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i == 0)
            out += "\\b ";
        for (const QChar c : paragraphs[i]) {
            const char16_t u = c.unicode();
            // These three characters are RTF syntax and must be escaped, or the reader would take
            // them as group or control markers.
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u >= 0x20 && u < 0x7f) {
                out += char(u);
            } else if (const auto b = xr::platform::encode(QStringView(&c, 1), xr::platform::CodePage::Win1251)) {
                // The byte is written in lowercase hex and padded to two digits, so a tab (byte 9)
                // becomes \'09.
                out += "\\'" + QByteArray::number(uchar(b->at(0)), 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
        // \b0 closes the bold that was opened only for the first paragraph.
        out += i == 0 ? "\\b0\\par\r\n" : "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

QStringList attachmentNames()
{
    QStringList names;
    for (const Template &t : kWithXls)
        names << QString::fromUtf8(t.attachment);
    return names;
}

QByteArray attachmentData(const QString &name)
{
    QFile f(name);
    // Names are Qt resource paths; an unknown name fails to open and yields an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString packageName(int n)
{
    // 42 gives "messg00042.zip"; numbers above 99999 get more digits and so a longer name, which
    // packageNumber rejects.
    return QStringLiteral("messg") + QString::number(n).rightJustified(5, u'0') + QStringLiteral(".zip");
}

int packageNumber(const QString &name)
{
    // 14 is the five-letter prefix plus five digits plus ".zip".
    if (name.size() != 14 || !name.startsWith(QLatin1String("messg")) || !name.endsWith(QLatin1String(".zip")))
        return -1;
    const auto n = DigitsValue(QStringView(name).mid(5, 5));
    // Whatever DigitsValue cannot read as a number makes the name invalid.
    return n ? int(*n) : -1;
}

} // namespace sim
