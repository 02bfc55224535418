#include "sendmail.h"

#include "Composer.h"
#include "ExchangeContract.h"
#include "Files.h"
#include "FormKit.h"
#include "Gvar.h"
#include "Paths.h"
#include "RtfCodec.h"
#include "ShowMessage.h"
#include "TZipArchiver.h"
#include "TableWalk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ex = xr::exchange;
namespace cp = xr::composer;

// ---- Font dialog ------------------------------------------------------------------

namespace {
// The sixteen colours of the font chooser, in its order.
const struct {
    const char *name;
    // Written as 0xRRGGBB. QColor built from a QRgb ignores alpha, so every colour is opaque.
    QRgb rgb;
} kColours[] = {
    {"Черный", 0x000000},     {"Бордовый", 0x800000}, {"Зеленый", 0x008000},   {"Оливковый", 0x808000},
    {"Темно-синий", 0x000080}, {"Фиолетовый", 0x800080}, {"Сине-зеленый", 0x008080}, {"Серый", 0x808080},
    {"Серебряный", 0xC0C0C0}, {"Красный", 0xFF0000}, {"Ярко-зеленый", 0x00FF00}, {"Желтый", 0xFFFF00},
    {"Синий", 0x0000FF},      {"Фуксия", 0xFF00FF},   {"Голубой", 0x00FFFF},   {"Белый", 0xFFFFFF},
};
} // namespace

TFontDialog::TFontDialog(QWidget *parent) : QDialog(parent)
{
    xr::form::Window(this, "FontDialog1", QStringLiteral("Шрифт"));
    fonts_ = new QFontDialog(this);
    fonts_->setObjectName(QStringLiteral("Fonts"));
    // With the Widget flag the font dialog sits inside this dialog instead of opening a window of
    // its own.
    fonts_->setWindowFlags(Qt::Widget);
    // The outer OK and Cancel box replaces the font dialog's own buttons. A non-native dialog is
    // what can be embedded.
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    colours_ = xr::form::ComboBox(this, "Colour", QStringLiteral("Цвет:"));
    for (const auto &c : kColours) {
        QPixmap swatch(16, 16);
        swatch.fill(QColor(c.rgb));
        // The colour is stored as item data, which is what Colour and findData read.
        colours_->addItem(QIcon(swatch), QString::fromUtf8(c.name), QColor(c.rgb));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addWidget(xr::form::Titled(QStringLiteral("Цвет:"), colours_));
    layout->addWidget(buttons);
}

// font_ changes only in SetFont and accept, so after Cancel it keeps the font chosen before.
QFont TFontDialog::Font() const { return font_; }

void TFontDialog::SetFont(const QFont &font)
{
    font_ = font;
    fonts_->setCurrentFont(font);
}

void TFontDialog::accept()
{
    font_ = fonts_->currentFont();
    QDialog::accept();
}
QColor TFontDialog::Colour() const { return colours_->currentData().value<QColor>(); }

void TFontDialog::SetColour(const QColor &colour)
{
    // A colour not among the sixteen gets an extra item named by its #rrggbb form.
    // SetColour(Qt::black) finds index 0 and adds nothing.
    int i = colours_->findData(colour);
    if (i < 0) {
        colours_->addItem(colour.name(), colour);
        i = colours_->count() - 1;
    }
    colours_->setCurrentIndex(i);
}

// ---- Composer -----------------------------------------------------------------------

TForm14::TForm14(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form14", QStringLiteral("Отправка сообщения"));

    // Recipients: every message goes to "Всем"; the controls are there but stay disabled.
    Label1 = xr::form::Label(this, "Label1", QStringLiteral("Адресаты:"));
    ListBox1 = xr::form::List(this, "ListBox1", QStringLiteral("Адресаты:"));
    ListBox1->addItem(QStringLiteral("Всем"));
    Label2 = xr::form::Label(this, "Label2", QStringLiteral("Кому:"));
    ComboBox1 = xr::form::ComboBox(this, "ComboBox1", QStringLiteral("Кому:"));
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Добавить"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Убрать"));
    Button3 = xr::form::Button(this, "Button3", QStringLiteral("Всем"));
    Button5 = xr::form::Button(this, "Button5", QStringLiteral("Очистить"));
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, ListBox1, ComboBox1, Button1, Button2, Button3, Button5})
        w->setEnabled(false);
    ListBox1->setMaximumHeight(80);

    Label3 = xr::form::Label(this, "Label3", QStringLiteral("Тема:"));
    Edit1 = xr::form::Edit(this, "Edit1", QStringLiteral("Тема:"));
    Label3->setBuddy(Edit1);

    RichEdit1 = new QTextEdit(this);
    xr::form::Name(RichEdit1, "RichEdit1", QStringLiteral("Текст сообщения"));
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setTabChangesFocus(true); // Tab moves on to the next control, as in every window
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Шрифт"));
    N1->setObjectName(QStringLiteral("N1"));
    // The edit's own context menu is replaced by PopupMenu1 and its single "Шрифт" item.
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(at)); });
    connect(N1, &QAction::triggered, this, &TForm14::N1Click);

    FontDialog1 = new TFontDialog(this);
    QFont initial(QStringLiteral("MS Sans Serif"));
    // Given in pixels; N1Click turns pixel sizes into points before the font reaches the text.
    initial.setPixelSize(11);
    FontDialog1->SetFont(initial);
    FontDialog1->SetColour(Qt::black);

    Button4 = xr::form::Button(this, "Button4", QStringLiteral("Отправить"));
    QFont bold = Button4->font();
    bold.setBold(true);
    Button4->setFont(bold);
    QPalette navy = Button4->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    Button4->setPalette(navy);
    Button6 = xr::form::Button(this, "Button6", QStringLiteral("Закрыть"));
    connect(Button4, &QPushButton::clicked, this, &TForm14::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TForm14::Button6Click);

    auto *recipientButtons = new QVBoxLayout;
    for (QPushButton *b : {Button1, Button2, Button3, Button5})
        recipientButtons->addWidget(b);
    recipientButtons->addStretch();
    auto *to = new QVBoxLayout;
    to->addWidget(Label2);
    to->addWidget(ComboBox1);
    to->addStretch();
    auto *recipients = new QHBoxLayout;
    auto *list = new QVBoxLayout;
    list->addWidget(Label1);
    list->addWidget(ListBox1);
    recipients->addLayout(list, 1);
    recipients->addLayout(to, 1);
    recipients->addLayout(recipientButtons);
    auto *subject = new QHBoxLayout;
    subject->addWidget(Label3);
    subject->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button4);
    buttons->addWidget(Button6);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(recipients);
    layout->addLayout(subject);
    layout->addWidget(RichEdit1, 1);
    layout->addLayout(buttons);

    setMinimumSize(811, 678);
    resize(811, 678);
    xr::form::CenterOnScreen(this);
}

void TForm14::N1Click()
{
    if (FontDialog1->exec() == QDialog::Accepted) {
        QFont font = FontDialog1->Font();
        // A font set by pixel size has no point size. The initial 11 pixels become 11 × 72 / 96 =
        // 8.25 points.
        if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
            font.setPointSizeF(font.pixelSize() * 72.0 / 96.0); // rich text keeps sizes in points
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(FontDialog1->Colour());
        // Applies to the selection, or to the text typed next when nothing is selected.
        RichEdit1->mergeCurrentCharFormat(format);
    }
    // The focus goes back to the text whether or not the dialog was accepted.
    RichEdit1->setFocus();
}

void TForm14::Button6Click() { hide(); }

namespace {

// What became of a sending after the checks.
struct Sending {
    enum Result { Queued, TableUnavailable, RecordTooWide, NotInCodePage, NoFreeName, PackFailed, NotPlaced, NotRecorded };
    // Stays TableUnavailable when queue never runs, that is when the table could not be opened.
    Result result = TableUnavailable;
    QString package;
    QString error;   // the archiver's or the table's text
    // A 1-based field number, as cp::FirstUnfitField and cp::FirstUnstorableField return it.
    int field = 0;   // the field the record does not fit, and its width
    int width = 0;
    QString characters; // what the table's code page has no place for
    xr::platform::CodePage codePage = xr::platform::CodePage::Win1251;
};

// Builds temp\<package> from the working files; the archiver's error text on failure
// (an unfinished archive is discarded, nothing is left in temp\).
QString buildPackage(const QString &package)
{
    try {
        TZipArchiver zp1;
        // The package is compressed at level 9.
        zp1.SetCompressionLevel(9);
        zp1.SetFileName(ex::InTemp(package));
        zp1.OpenArchive(TZipArchiver::TOpenMode::Create);
        zp1.SetBaseDir(ex::TempFolder);
        zp1.AddFile(ex::SubjectEntry);
        zp1.AddFile(ex::BodyEntry);
        // The attachment is packed only when a file is waiting in temp\. The subject and body are
        // always added.
        if (xr::platform::fileExists(ex::InTemp(ex::AttachmentEntry)))
            zp1.AddFile(ex::AttachmentEntry);
        zp1.CloseArchive();
    } catch (const EZipError &e) {
        // The archiver's message is returned; an empty string means the package was built.
        return e.Message();
    }
    return QString();
}

// Chooses the package name, packs, places the package in mail\upload\ and appends its
// record, in that order, on the open table. The record is appended only when the
// package is in place; a package whose record cannot be written is taken back.
void queue(TDBF &dbf, const QString &subject, const QString &recipients, Sending &s)
{
    namespace mu = ex::mail_up;
    // An empty table gives no previous name to NextPackageName.
    std::optional<QString> last;
    if (dbf.RecordCount() > 0) {
        dbf.Last();
        last = dbf.GetFieldData(mu::Package);
    }
    const auto name = cp::NextPackageName(
        last, [](const QString &n) { return xr::platform::fileExists(ex::MailUploadFolder + n); });
    if (!name) {
        s.result = Sending::NoFreeName;
        return;
    }
    // The record must fit before anything is placed: a record refused after Append would
    // leave the package without its record.
    const QStringList fields = cp::QueuedRecord(*name, DateTimeStamp(), subject, recipients);
    QList<int> widths;
    for (int f = 1; f <= dbf.FieldCount(); ++f)
        widths << dbf.FieldInfo(f).Width;
    // Zero means every field fits. For unfit 3, widths[2] is reported, and -1 if the table has
    // fewer fields.
    if (const int unfit = cp::FirstUnfitField(fields, widths)) {
        s.result = Sending::RecordTooWide;
        s.field = unfit;
        s.width = int(widths.value(unfit - 1, -1));
        return;
    }
    // So must every character: a table in code page 866 has no «», — or €.
    s.codePage = dbf.TextCodePage();
    if (const cp::Unstorable bad = cp::FirstUnstorableField(fields, s.codePage); bad.field) {
        s.result = Sending::NotInCodePage;
        s.field = bad.field;
        s.characters = bad.characters;
        return;
    }
    s.package = *name;
    // The package is built only after the record has passed both checks, so a refused record
    // leaves no archive.
    s.error = buildPackage(s.package);
    if (!s.error.isEmpty()) {
        s.result = Sending::PackFailed;
        return;
    }
    const QString built = ex::InTemp(s.package);
    const QString placed = ex::MailUploadFolder + s.package;
    const bool copied = xr::platform::fileExists(built) && xr::platform::copyFile(built, placed);
    xr::platform::deleteFile(built);
    if (!copied) {
        s.result = Sending::NotPlaced;
        return;
    }
    try {
        dbf.Append();
        for (int f = 0; f < fields.size(); ++f)
            dbf.SetFieldData(f + 1, fields[f]);
        dbf.Post();
    } catch (const ED &e) {
        // The record never reaches the table (closing would add it blank, and a blank
        // sent flag would count as sent), and without its record the exchange module
        // would never send the package.
        try {
            // Cancel has its own try, because a second failure must not stop the package from
            // being removed and the error from being reported.
            dbf.Cancel();
        } catch (const ED &) {
        }
        xr::platform::deleteFile(placed);
        s.result = Sending::NotRecorded;
        s.error = e.Message();
        return;
    }
    s.result = Sending::Queued;
}

} // namespace

void TForm14::Button4Click()
{
    QStringList recipients;
    for (int i = 0; i < ListBox1->count(); ++i)
        recipients << ListBox1->item(i)->text();
    const QString subject = Edit1->text();
    // An empty text means the recipients, subject and body passed the composer's checks.
    const QString check = cp::CheckMessage(int(recipients.size()), subject, RichEdit1->document()->isEmpty());
    if (!check.isEmpty()) {
        ShowMessage(check, this);
        return;
    }
    // Characters that cannot be written to the subject stop the sending before any file is
    // written.
    const QString unwritable = cp::Unwritable(subject);
    if (!unwritable.isEmpty()) {
        ShowMessage(cp::UnwritableSubjectMessage(unwritable), this);
        return;
    }

    QDir().mkpath(xr::platform::hostPath(ex::TempFolder));
    // A failed write is only reported, and the sending goes on.
    if (!xr::platform::writeFile(ex::InTemp(ex::SubjectEntry), *cp::SubjectFile(subject)))
        ShowMessage(cp::CannotWriteSubject, this);
    if (!xr::platform::writeFile(ex::InTemp(ex::BodyEntry), xr::rtf::WriteRtf(*RichEdit1->document())))
        ShowMessage(cp::CannotWriteBody, this);

    Sending s;
    // The shared-table helper opens the mail-up table and runs queue on it.
    const auto report = xr::storage::WithSharedTable(DBF1, ex::MailUpTable, [&](xr::storage::WalkReport &) {
        queue(DBF1, subject, cp::RecipientsText(recipients), s);
    });
    // The table opened but reported an error before queue decided anything, so the table's error
    // text is shown as a record that could not be written.
    if (report.opened && !report.error.isEmpty() && s.result == Sending::TableUnavailable) {
        s.result = Sending::NotRecorded; // the table could be opened but not read
        s.error = report.error;
    }

    // The working files go; an attachment goes only with the message that took it.
    xr::platform::deleteFile(ex::InTemp(ex::SubjectEntry));
    xr::platform::deleteFile(ex::InTemp(ex::BodyEntry));
    if (s.result == Sending::Queued)
        xr::platform::deleteFile(ex::InTemp(ex::AttachmentEntry));

    switch (s.result) {
    case Sending::Queued:
        ShowMessage(cp::Sent, this);
        // The subject and text are cleared only after a successful queueing, so a failed sending
        // can be tried again as it is.
        RichEdit1->clear();
        Edit1->clear();
        break;
    case Sending::TableUnavailable: ShowMessage(cp::TableUnavailableMessage(), this); break;
    case Sending::RecordTooWide:
        // A subject that is too long gets its own message, naming only the width.
        ShowMessage(s.field == ex::mail_up::Subject ? cp::SubjectTooLongMessage(s.width)
                                                    : cp::FieldTooNarrowMessage(s.field, s.width),
                    this);
        break;
    case Sending::NotInCodePage:
        ShowMessage(cp::NotInTableCodePageMessage(s.field, s.characters, s.codePage), this);
        break;
    case Sending::NoFreeName: ShowMessage(cp::NoFreeNameMessage(), this); break;
    case Sending::PackFailed: ShowMessage(s.error, this); break;
    case Sending::NotPlaced: ShowMessage(cp::NotPlacedMessage(s.package), this); break;
    case Sending::NotRecorded: ShowMessage(cp::NotRecordedMessage(s.error), this); break;
    }
}
