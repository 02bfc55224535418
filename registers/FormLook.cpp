#include "FormLook.h"

#include <QWidget>

namespace xr::registers {
// Makes a widget's font bold and, for a valid colour, sets that colour for both the WindowText and
// Text palette roles.
void Emphasize(QWidget *w, const QColor &colour)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    if (colour.isValid()) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, colour);
        p.setColor(QPalette::Text, colour);
        w->setPalette(p);
    }
}
} // namespace xr::registers
