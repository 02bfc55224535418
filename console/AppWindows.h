#pragma once
// The windows that the main window drives. The program entry creates them and hands
// the main window these typed pointers; a window it does not have is null and its
// menu item does nothing.
class TExportDialog;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm12;
class TForm13;
class TForm14;
class TForm15;
class TForm16;
class TOKBottomDlg;
class TPasswordDlg;
class TRevenueChart;

struct TAppWindows {
    TForm2 *Form2 = nullptr;             // about
    TForm3 *Form3 = nullptr;             // report statistics
    TForm4 *Form4 = nullptr;             // receipt statistics
    TForm5 *Form5 = nullptr;             // report request for a period
    TForm6 *Form6 = nullptr;             // full unload request
    TForm7 *Form7 = nullptr;             // help
    TPasswordDlg *PasswordDlg = nullptr; // administrator password
    TForm8 *Form8 = nullptr;             // goods catalogue
    TForm9 *Form9 = nullptr;             // catalogue search
    TOKBottomDlg *OKBottomDlg = nullptr; // report request confirmation
    TExportDialog *ExportDialog = nullptr; // goods list export
    TForm10 *Form10 = nullptr;           // orders list
    TForm11 *Form11 = nullptr;           // order text
    TForm12 *Form12 = nullptr;           // mailbox
    TForm13 *Form13 = nullptr;           // attachment viewer
    TForm14 *Form14 = nullptr;           // message composer
    TForm15 *Form15 = nullptr;           // cash book
    TForm16 *Form16 = nullptr;           // document request
    TRevenueChart *RevenueChart = nullptr; // revenue per register and day
};
