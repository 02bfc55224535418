/*
 * Paints the items of a list view by a rule that maps each item's text to a status colour. Green
 * and red items are drawn bold in those colours and normal items in the palette's text colour, all
 * on a sky-blue background. A selected item takes the palette's highlight colours only when it is
 * normal. The size hint measures with the bold font so an item fits whatever its colour.
 */
#include "StatusDelegate.h"

#include <QPainter>

TStatusDelegate::TStatusDelegate(Rule rule, bool alwaysBold, int pointSize, int itemHeight, QObject *parent)
    : QStyledItemDelegate(parent), rule_(rule), alwaysBold_(alwaysBold), pointSize_(pointSize),
      itemHeight_(itemHeight)
{
}

QFont TStatusDelegate::fontFor(const QStyleOptionViewItem &option, StatusColour c) const
{
    QFont f = option.font;
    // A pointSize_ of 0 or below keeps the size the view passes in.
    if (pointSize_ > 0)
        f.setPointSize(pointSize_);
    // Coloured items are always bold; alwaysBold_ makes normal ones bold too.
    if (alwaysBold_ || c != StatusColour::Normal)
        f.setBold(true);
    return f;
}

void TStatusDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const StatusColour c = rule_(text);
    QColor bg = xr::colours::SkyBlue;
    QColor fg = c == StatusColour::Green ? xr::colours::Green
                : c == StatusColour::Red ? xr::colours::Red
                                         : option.palette.color(QPalette::Text);
    // A green or red status keeps its colour when selected, so selection never hides it.
    if ((option.state & QStyle::State_Selected) && c == StatusColour::Normal) {
        bg = option.palette.color(QPalette::Highlight);
        fg = option.palette.color(QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(option.rect, bg);
    painter->setFont(fontFor(option, c));
    painter->setPen(fg);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

QSize TStatusDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The font of a coloured item is always bold, so the width fits any item; the extra 4 pixels
    // cover paint's 2-pixel left inset.
    const QFontMetrics fm(fontFor(option, StatusColour::Red));
    return QSize(fm.horizontalAdvance(index.data().toString()) + 4, std::max(itemHeight_, fm.height()));
}
