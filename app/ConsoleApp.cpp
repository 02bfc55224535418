#include "ConsoleApp.h"

#include "Regional.h"
#include "RevenueChart.h"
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
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

void SpeakRussian(QApplication &app)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QLocale::setDefault(xr::platform::displayLocale());
    auto *qt = new QTranslator(&app);
    // Without the translations (not installed) Qt's texts stay in English; nothing else changes.
    if (qt->load(xr::platform::displayLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
    else
        delete qt;
}

std::vector<std::unique_ptr<QWidget>> CreateWindows(TAppWindows &w)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    auto create = [&windows](auto *window) {
        windows.emplace_back(window);
        return window;
    };
    w.Form2 = create(new TForm2);
    w.Form3 = create(new TForm3);
    w.Form4 = create(new TForm4);
    w.Form5 = create(new TForm5);
    w.Form6 = create(new TForm6);
    w.Form7 = create(new TForm7);
    w.PasswordDlg = create(new TPasswordDlg);
    w.Form8 = create(new TForm8);
    w.Form9 = create(new TForm9);
    w.Form8->SetSearchWindow(w.Form9); // "По вхождению" hands over to the search window
    w.OKBottomDlg = create(new TOKBottomDlg);
    w.ExportDialog = create(new TExportDialog);
    w.Form10 = create(new TForm10);
    w.Form11 = create(new TForm11);
    w.Form12 = create(new TForm12);
    w.Form13 = create(new TForm13);
    w.Form14 = create(new TForm14);
    w.Form15 = create(new TForm15);
    w.Form16 = create(new TForm16);
    w.RevenueChart = create(new TRevenueChart); // beyond the nineteen: the revenue chart
    w.Form10->SetOrderWindow(w.Form11);
    w.Form12->SetAttachmentViewer(w.Form13);
    return windows;
}

int RunConsole(QApplication &app)
{
    // Only the application name: a display name would be appended to every window
    // title by the window system integration, and the titles are exactly the captions.
    QApplication::setApplicationName(QStringLiteral("XR Report Interface"));
    // Only the main window ends the program; the others are hidden when closed.
    QApplication::setQuitOnLastWindowClosed(false);
    SpeakRussian(app);

    auto form1 = std::make_unique<TForm1>();
    if (form1->EndRequested())
        return 0;

    TAppWindows w;
    const auto windows = CreateWindows(w);
    form1->SetWindows(w);

    int rc = 0;
    // An end asked for while the other windows were made (a message box of theirs,
    // terminate.txt) is not lost: the loop is not entered at all.
    if (!form1->EndRequested()) {
        form1->show();
        rc = app.exec();
    }
    form1.reset(); // stops the monitor thread before the other windows go
    return rc;
}
