#pragma once
// Reading config.ini into the process-wide settings.
#include "Gvar.h"

class TIniFile;

// Default FTP host: a name that can never reach a real outside host.
inline const char *const kDefaultFtpHost = "xr-central.invalid";

// Reads every key in the order the start-up uses; defaults for missing keys.
// Throws (ED) when the file exists but cannot be read; `into` keeps what was read.
void LoadSettings(const QString &iniHostPath, TSettings &into);
