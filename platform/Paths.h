#pragma once
// Windows-style paths of the system turned into host paths at the last moment.
#include <QString>

namespace xr::platform {

// "base\kassbook.dbf" -> "<current folder>/base/kassbook.dbf";
// "c:\T_pos\pos01\unload.flr" -> "$XR_DRIVE_C/T_pos/pos01/unload.flr".
// A host path that is already absolute ("/tmp/x.dbf") is kept, with any backslash of a
// Windows-style part joined to it turned into "/" ("/store/" + "\\temp\\").
QString hostPath(const QString &winPath);

// The file name without its folder, for either separator ("base\a.dbf" -> "a.dbf").
QString fileNameOf(const QString &path);

// The folder that stands for drive c:\ (XR_DRIVE_C, default "/").
QString driveCFolder();

} // namespace xr::platform
