#pragma once
// With XR_UI_DUMP set, the main window writes what it shows into that file once a
// second (UTF-8, "element=value" lines), so the running console can be watched by
// scripts and end-to-end tests without a screen.
class TForm1;

namespace xr::console {
// Writes the dump when XR_UI_DUMP names a file; does nothing otherwise.
void WriteUiDump(const TForm1 &form);
} // namespace xr::console
