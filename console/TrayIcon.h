#pragma once
// The console's icon in the desktop's tray: green while all is well, red while a
// register, a module or the Internet is down, the problems in its tool tip; a click
// shows the main window; its menu "Показать" and "Выход". The menu and the state exist
// also where the desktop has no tray (then nothing is shown), so the console behaves
// the same everywhere and tests can drive it.
#include "Alerts.h"

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject *parent = nullptr);
    ~TTrayIcon() override;

    // Shows the icon once the desktop has a tray (looked for again at each call until found).
    void ShowWhereAvailable();
    void Update(const xr::alerts::TrayState &state);
    const xr::alerts::TrayState &State() const { return state_; }
    bool Visible() const;

    QMenu *TrayMenu = nullptr;
    QAction *TrayShow = nullptr; // "Показать"
    QAction *TrayExit = nullptr; // "Выход"

signals:
    void ShowRequested();
    void ExitRequested();

private:
    void apply();
    QSystemTrayIcon *icon_ = nullptr;
    xr::alerts::TrayState state_;
    bool applied_ = false;
};
