#pragma once
// Special folders of the shell, each with an environment override.
#include <QString>

namespace xr::platform {

// All-users Startup folder: XR_STARTUP_DIR, else the XDG autostart folder
// (first entry of XDG_CONFIG_DIRS, default /etc/xdg, + "/autostart"). Created if missing.
QString commonStartupFolder();
// All-users Desktop: XR_DESKTOP_DIR, default /var/lib/xr_interface/Desktop.
QString commonDesktopFolder();
// System folder: XR_SYSTEM_DIR, default /var/lib/xr_interface/system.
QString systemFolder();
// Folder of the running executable, with a trailing "/".
QString programFolder();
// Full host path of the running executable.
QString programPath();

} // namespace xr::platform
