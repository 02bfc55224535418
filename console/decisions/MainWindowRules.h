#pragma once
// Rules of the main window that need no widget: the colours of the two owner-drawn
// status lists and the build version message.
#include <QString>

enum class StatusColour { Normal, Green, Red };
// Register lines: green when "включена", red when "НЕ ДОСТУПНА" (tested second, so it
// wins when both occur), otherwise the list's normal colour.
StatusColour ListBox1Colour(const QString &text);
// System lines: red when "НЕ ПОДКЛЮЧЕН" or "ВЫКЛЮЧЕН", otherwise green.
StatusColour ListBox3Colour(const QString &text);

// "Версия сборки: " and the first line of the Windows-1251 file (the Windows-style
// path of version.txt); "Не установлена" after the colon when it cannot be read.
QString BuildVersionMessage(const QString &versionTxtWinPath);
