// Program entry: the application and its nineteen windows, the main window first.
#include "Unit16.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "dialog1.h"
#include "dialog2.h"
#include "kass_book.h"
#include "mail.h"
#include "mail2.h"
#include "nomencl.h"
#include "passdial.h"
#include "prikazi.h"
#include "prikazi2.h"
#include "sendmail.h"
#include "serch.h"
#include "xrinterface.h"

#include <QApplication>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("XR Report Interface"));
    QApplication::setApplicationDisplayName(QStringLiteral("XR Report Interface"));
    // Only the main window ends the program; the others are hidden when closed.
    QApplication::setQuitOnLastWindowClosed(false);

    auto *form1 = new TForm1;
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new TForm2);
    windows.emplace_back(new TForm3);
    windows.emplace_back(new TForm4);
    windows.emplace_back(new TForm5);
    windows.emplace_back(new TForm6);
    windows.emplace_back(new TForm7);
    windows.emplace_back(new TPasswordDlg);
    windows.emplace_back(new TForm8);
    windows.emplace_back(new TForm9);
    windows.emplace_back(new TOKBottomDlg);
    windows.emplace_back(new TExportDialog);
    windows.emplace_back(new TForm10);
    windows.emplace_back(new TForm11);
    windows.emplace_back(new TForm12);
    windows.emplace_back(new TForm13);
    windows.emplace_back(new TForm14);
    windows.emplace_back(new TForm15);
    windows.emplace_back(new TForm16);

    if (!form1->EndRequested())
        form1->show();
    const int rc = app.exec();
    delete form1; // stops the monitor thread before the other windows go
    return rc;
}
