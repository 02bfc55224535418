/*
 * Builds the tray menu at construction, but creates the system tray icon only once
 * ShowWhereAvailable finds a tray. Update stores the latest TrayState whether or not the icon
 * exists, and apply draws state_ onto the icon. applied_ tells whether state_ is already on the
 * icon, so a state kept before the icon appeared is drawn when it does.
 */
#include "TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTextDocument>

namespace {
// A round lamp of the status colours of the main window.
QIcon lamp(bool ok)
{
    // The 26-pixel circle sits 3 pixels in from each edge of a 32-pixel transparent square,
    // leaving room for the 2-pixel outline.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(ok ? QColor(0, 128, 0) : QColor(255, 0, 0));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("XR"));
    return QIcon(pm);
}
} // namespace

TTrayIcon::TTrayIcon(QObject *parent) : QObject(parent)
{
    // The menu is created without a parent, so the destructor deletes it.
    TrayMenu = new QMenu;
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    TrayMenu->setAccessibleName(QStringLiteral("XR Report Interface"));
    TrayShow = TrayMenu->addAction(QStringLiteral("Показать"));
    TrayShow->setObjectName(QStringLiteral("TrayShow"));
    TrayExit = TrayMenu->addAction(QStringLiteral("Выход"));
    TrayExit->setObjectName(QStringLiteral("TrayExit"));
    connect(TrayShow, &QAction::triggered, this, &TTrayIcon::ShowRequested);
    connect(TrayExit, &QAction::triggered, this, &TTrayIcon::ExitRequested);
}

TTrayIcon::~TTrayIcon() { delete TrayMenu; }

void TTrayIcon::ShowWhereAvailable()
{
    // An existing icon is never created twice; without a tray nothing is created, and the next
    // call looks again.
    if (icon_ || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon_ = new QSystemTrayIcon(this);
    icon_->setContextMenu(TrayMenu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        // Only a click or a double click shows the window; the context click opens the menu
        // instead.
        if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
            emit ShowRequested();
    });
    // Cleared so apply draws the stored state even when Update already saw the same state.
    applied_ = false;
    apply();
    icon_->show();
}

bool TTrayIcon::Visible() const { return icon_ && icon_->isVisible(); }

void TTrayIcon::Update(const xr::alerts::TrayState &state)
{
    // Before the icon exists, apply leaves applied_ false, so a later Update still reaches apply.
    if (applied_ && state == state_)
        return; // nothing changed: no drawing at all on an idle tick
    state_ = state;
    applied_ = false;
    apply();
}

void TTrayIcon::apply()
{
    // Without an icon the state stays in state_ for ShowWhereAvailable to draw.
    if (!icon_)
        return;
    icon_->setIcon(lamp(state_.ok));
    // Plain text, even where a register's name looks like markup.
    icon_->setToolTip(Qt::mightBeRichText(state_.toolTip) ? Qt::convertFromPlainText(state_.toolTip)
                                                          : state_.toolTip);
    applied_ = true;
}
