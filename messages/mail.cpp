#include "mail.h"

#include "ExchangeContract.h"
#include "FormKit.h"
#include "GridSearch.h"
#include "Gvar.h"
#include "Mailbox.h"
#include "Paths.h"
#include "Files.h"
#include "CodePage.h"
#include "RtfCodec.h"
#include "TStringGrid.h"
#include "TableWalk.h"
#include "mail2.h"
#include "mail_package.h"

#include <QColor>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace ex = xr::exchange;
namespace md = xr::exchange::mail_down;
namespace mb = xr::mailbox;

TForm12::TForm12(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form12", QStringLiteral("Почта"));

    sg1 = new TStringGrid(this, "sg1", QStringLiteral("Почта"), mb::ListColumns, mb::InitialRows, 1);
    sg1->SetColWidths({28, 312, 34, 106, 64, 68});
    sg1->SetDefaultRowHeight(16);
    const QStringList header = mb::HeaderCells();
    for (int c = 0; c < header.size(); ++c)
        sg1->SetCells(c, 0, header[c]);

    RichEdit1 = new QTextEdit(this);
    xr::form::Name(RichEdit1, "RichEdit1", QStringLiteral("Текст сообщения"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    LabeledEdit1 = xr::form::Edit(this, "LabeledEdit1", QStringLiteral("Поиск:"));
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Вверх"));
    Button2 = xr::form::Button(this, "Button2", QStringLiteral("Вниз"));
    Button3 = xr::form::Button(this, "Button3", QStringLiteral("Открыть вложение"));
    Button4 = xr::form::Button(this, "Button4", QStringLiteral("Закрыть"));
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);

    auto *bottom = new QHBoxLayout;
    auto *searchBox = xr::form::Titled(QStringLiteral("Поиск:"), LabeledEdit1);
    searchBox->setFixedWidth(260);
    bottom->addWidget(searchBox, 0, Qt::AlignBottom);
    bottom->addWidget(Button1, 0, Qt::AlignBottom);
    bottom->addWidget(Button2, 0, Qt::AlignBottom);
    bottom->addStretch();
    bottom->addWidget(Button3, 0, Qt::AlignBottom);
    bottom->addWidget(Button4, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sg1, 1);
    layout->addWidget(RichEdit1, 1);
    layout->addLayout(bottom);

    setMinimumSize(946, 712);
    resize(946, 712);
    xr::form::CenterOnScreen(this);

    connect(Timer1, &QTimer::timeout, this, &TForm12::Timer1Timer);
    connect(sg1, &TStringGrid::SelectCell, this, &TForm12::sg1SelectCell);
    connect(sg1, &TStringGrid::pressed, this, [this] { Button2->setDefault(false); });
    connect(sg1, &TStringGrid::CellDblClick, this, &TForm12::Button3Click);
    connect(sg1, &TStringGrid::EnterPressed, this, &TForm12::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm12::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm12::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm12::Button4Click);
    connect(LabeledEdit1, &QLineEdit::textChanged, this, &TForm12::LabeledEdit1Change);
    // A plain window has no default button of its own: Enter in the search box presses
    // "Вниз" while it holds that role.
    connect(LabeledEdit1, &QLineEdit::returnPressed, this, [this] {
        if (Button2->isDefault())
            Button2Click();
    });
}

void TForm12::OpenMailbox()
{
    CurrentMessageRow() = 1;
    xr::form::ShowAndRaise(this);
    sg1->SelectRow(1);
    Timer1->start();
}

void TForm12::Timer1Timer()
{
    Timer1->stop();
    RefreshList();
    ShowMessageRow(1);
}

void TForm12::RefreshList()
{
    xr::storage::WithSharedTable(DBF, ex::MailDownTable, [this](xr::storage::WalkReport &report) {
        sg1->BeginUpdate();
        try {
            sg1->ClearCells(0, 1); // numbers too: a shorter table leaves no stale rows
            sg1->SetRowCount(mb::InitialRows);
            xr::storage::WalkRecords(DBF, [this](int n) {
                sg1->GrowTo(n + 1);
                sg1->SetRow(n, mb::RowCells(n, DBF));
            }, report);
        } catch (...) {
            sg1->EndUpdate(); // the rows read so far stay
            throw;
        }
        sg1->EndUpdate();
    });
}

void TForm12::loadBody(bool tooLargeToUnpack)
{
    QByteArray rtf;
    if (!tooLargeToUnpack) {
        QFile f(xr::platform::hostPath(ex::InTemp(ex::BodyEntry)));
        if (f.open(QIODevice::ReadOnly))
            rtf = f.read(mb::MaxBodyEntryBytes);
    }
    // Read into a document of its own and handed over whole: filling the shown document
    // would lay it out again at every paragraph (a 1 MB body: a second instead of 0.1 s).
    auto *doc = new QTextDocument(RichEdit1);
    doc->setDefaultFont(RichEdit1->font());
    xr::rtf::ReadLimits limits;
    limits.maxChars = mb::MaxBodyChars;
    limits.maxParagraphs = mb::MaxBodyParagraphs;
    limits.maxParagraphChars = mb::MaxBodyParagraphChars;
    limits.maxFormatRuns = mb::MaxBodyFormatRuns;
    const xr::rtf::ReadResult read = xr::rtf::ReadRtf(rtf, *doc, limits);
    bool cut = read.cut;
    // A body that is not RTF is shown as the plain text it is, as a rich-text control does.
    if (!read.rtf && !tooLargeToUnpack)
        cut = xr::rtf::ReadPlainText(rtf, xr::platform::CodePage::Win1251, *doc, limits);
    const QString note = mb::BodyNote(cut, tooLargeToUnpack);
    if (!note.isEmpty()) {
        // A paragraph of its own after what is shown, set apart from the message's text.
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        if (!doc->isEmpty())
            end.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextCharFormat format;
        format.setFontItalic(true);
        format.setForeground(QColor(128, 0, 0));
        end.insertText(note, format);
    }
    RichEdit1->setDocument(doc); // the previous document, a child of RichEdit1, goes
}

void TForm12::ShowMessageRow(int r)
{
    bool unpacked = false;
    xr::storage::WithSharedTable(DBF, ex::MailDownTable, [&](xr::storage::WalkReport &) {
        DBF.GoToRecord(r); // no record r: nothing new is shown
        unpacked = true;
        const mb::TUnpackedMessage message = mb::UnpackMessage(DBF.GetFieldData(md::Package));
        if (xr::platform::fileExists(ex::InTemp(ex::BodyEntry))) {
            loadBody(false);
            if (mb::MarksReadWhenShown(sg1->Cells(mb::AttachmentColumn, r), DBF.GetFieldData(md::ReadFlag))) {
                mb::MarkRead(DBF);
                sg1->SetCells(mb::ReadColumn, r, mb::Yes);
            }
        } else if (message.BodyTooLarge) {
            loadBody(true); // only the note: the message stays unread, as one without text
        } else {
            RichEdit1->clear();
        }
        RichEdit1->viewport()->update();
    });
    // Only the files of a message unpacked here: without a record nothing was unpacked,
    // and what lies in temp\ (an attachment waiting for the composer) stays.
    if (unpacked)
        mb::DeleteWorkingFiles();
}

void TForm12::sg1SelectCell(int, int row)
{
    CurrentMessageRow() = row;
    if (!sg1->Cells(0, row).isEmpty())
        ShowMessageRow(row);
    else
        RichEdit1->clear();
    RichEdit1->viewport()->update();
    Button2->setDefault(false);
}

void TForm12::search(bool down)
{
    xr::search::SearchGrid(*sg1, 1, mb::ListColumns - 1, down ? xr::search::Direction::Down : xr::search::Direction::Up,
                           LabeledEdit1->text());
}

void TForm12::Button1Click() { search(false); }
void TForm12::Button2Click() { search(true); }

void TForm12::Button3Click()
{
    const int r = CurrentMessageRow();
    if (viewer_ && !sg1->Cells(0, r).isEmpty() && sg1->Cells(mb::AttachmentColumn, r) == mb::Has)
        viewer_->OpenAttachment();
}

void TForm12::Button4Click() { hide(); }

void TForm12::LabeledEdit1Change() { Button2->setDefault(true); }
