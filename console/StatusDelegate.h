#pragma once
// Owner drawing of the main window's two status lists: the item's rectangle filled with
// the list's background, the text 2 pixels from the left edge at the top, in the colour
// the list's rule gives for the text.
#include "MainWindowRules.h"

#include <QColor>
#include <QStyledItemDelegate>

class TStatusDelegate : public QStyledItemDelegate {
public:
    using Rule = StatusColour (*)(const QString &);
    // alwaysBold: every item bold (else only coloured ones); pointSize 0 keeps the
    // list's size; itemHeight is the least height of an item.
    TStatusDelegate(Rule rule, bool alwaysBold, int pointSize, int itemHeight, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont fontFor(const QStyleOptionViewItem &option, StatusColour c) const;

    Rule rule_;
    bool alwaysBold_;
    int pointSize_;
    int itemHeight_;
};

// The colours of the console's windows.
namespace xr::colours {
inline const QColor SkyBlue(166, 202, 240);
inline const QColor MoneyGreen(192, 220, 192);
inline const QColor Navy(0, 0, 128);
inline const QColor Green(0, 128, 0);
inline const QColor Red(255, 0, 0);
} // namespace xr::colours
