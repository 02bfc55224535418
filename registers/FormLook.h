#pragma once
// The look the register windows give their notices and headings.
#include <QColor>

class QWidget;

namespace xr::registers {
inline const QColor NoticeRed(255, 0, 0);
inline const QColor HeadingGreen(0, 128, 0);
// Bold text, in `colour` when one is given.
void Emphasize(QWidget *w, const QColor &colour = QColor());
} // namespace xr::registers
