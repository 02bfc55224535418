#pragma once
// The frame the report and receipt statistics windows share: four grids for cash
// registers 1 to 4 under "Касса №1" to "Касса №4", a legend below them, "Обновить" and
// "Закрыть", a one-shot loading timer and the table component DBF.
#include "DBF.h"
#include "Statistics.h"
#include "StatisticsCsv.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QPushButton;
class QTimer;
class TStringGrid;

class TStatisticsForm : public QWidget {
    Q_OBJECT
public:
    struct Design {
        const char *formName;
        QString caption;
        QStringList headers;                  // row 0 of every grid
        std::vector<int> colWidths;
        std::vector<std::pair<const char *, const char *>> legend; // field, meaning
        const char *timerName;
        int timerMs;
        QSize size;
        std::function<xr::views::StatisticsFill(TDBF &)> load;
        QString csvName; // "Статистика отчетов": the default CSV file is "<csvName> dd.MM.yyyy.csv"
    };

    // Empties the four grids, writes their headers, starts the loading timer and shows
    // the window.
    void OpenFromMenu();

    TStringGrid *StringGrid1 = nullptr;
    TStringGrid *StringGrid2 = nullptr;
    TStringGrid *StringGrid3 = nullptr;
    TStringGrid *StringGrid4 = nullptr;
    QPushButton *Button1 = nullptr; // "Обновить"
    QPushButton *Button2 = nullptr; // "Закрыть"
    QPushButton *StatisticsCsv = nullptr; // "CSV...": what the four grids show, as one file
    TDBF DBF{QStringLiteral("DBF")};

public slots:
    void Button1Click();
    void Button2Click();
    void StatisticsCsvClick();

protected:
    TStatisticsForm(const Design &design, QWidget *parent);
    // The loading timer's tick (the window's handler connects it): stops the timer,
    // loads the grids.
    void LoadTimerTick();
    QTimer *loadTimer_ = nullptr;

private:
    void EmptyGrids();
    void LoadGrids();
    std::array<TStringGrid *, xr::views::StatisticsRegisters> grids_{};
    QStringList headers_;
    std::function<xr::views::StatisticsFill(TDBF &)> load_;
    QString csvName_;
};
