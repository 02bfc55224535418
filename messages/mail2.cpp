#include "mail2.h"

#include "ExchangeContract.h"
#include "FormKit.h"
#include "Gvar.h"
#include "Mailbox.h"
#include "TSheetView.h"
#include "TableWalk.h"
#include "mail_package.h"

#include <QPushButton>
#include <QTimer>

namespace ex = xr::exchange;
namespace md = xr::exchange::mail_down;
namespace mb = xr::mailbox;

TForm13::TForm13(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form13", QStringLiteral("Вложение"));

    Sheet1 = new TSheetView(this, "Sheet1", QStringLiteral("Вложение"));
    Button1 = xr::form::Button(this, "Button1", QStringLiteral("Закрыть"));
    Timer1 = xr::form::Timer(this, "Timer1", 50, false, true);

    setMinimumSize(930, 732);
    resize(930, 732);
    xr::form::CenterOnScreen(this);

    connect(Timer1, &QTimer::timeout, this, &TForm13::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TForm13::Button1Click);
}

void TForm13::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Sheet1->setGeometry(0, 0, width() - 9, height() - 59);
    // "Закрыть" keeps its place at the bottom edge, centred.
    Button1->move((width() - Button1->width()) / 2, height() - 59 + (59 - Button1->height()) / 2);
}

void TForm13::OpenAttachment()
{
    xr::form::ShowAndRaise(this);
    Timer1->start();
}

void TForm13::clearSheet()
{
    Sheet1->CancelRead(); // an attachment still loading is not shown any more
    Sheet1->ClearRange(1, 1, TSheetView::MaxRows, TSheetView::MaxCols, 1);
}

void TForm13::Timer1Timer()
{
    Timer1->stop();
    clearSheet();
    bool unpacked = false;
    xr::storage::WithSharedTable(DBF, ex::MailDownTable, [&](xr::storage::WalkReport &) {
        DBF.GoToRecord(CurrentMessageRow());
        mb::UnpackMessage(DBF.GetFieldData(md::Package));
        unpacked = true;
        if (mb::MarksReadWhenViewed(DBF.GetFieldData(md::ReadFlag)))
            mb::MarkRead(DBF);
    });
    // Only this message's attachment is shown: without its record nothing was unpacked,
    // and what lies in temp\ (an attachment waiting for the composer) stays.
    if (!unpacked)
        return;
    // The sheet loads in the background ("Загрузка..." meanwhile) from the file opened
    // here, so the working files go at once.
    int fileType = 4; // Excel
    if (Sheet1->Read(ex::InTemp(ex::AttachmentEntry), fileType)) {
        // One font for the range rows 1..5000 by columns 1..15, as setting it cell by cell
        // would; the cells keep it when their texts arrive.
        Sheet1->SetRangeFont(1, 1, TSheetView::MaxRows, 15, QFont(QStringLiteral("MS Sans Serif"), 10), Qt::black);
    }
    mb::DeleteWorkingFiles();
}

void TForm13::Button1Click()
{
    clearSheet();
    hide();
}
