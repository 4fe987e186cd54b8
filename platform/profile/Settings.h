#pragma once

#include <QString>

namespace platform {

// The program's INI file: $VANTOR_INI when set, else "vantor.INI" in the program's folder.
QString vantorIniPath();
// The help INI "vantor.Ini", relative to the current folder at the moment it is read.
QString helpIniPath();
// "HBCD.INI" in the Windows folder.
QString hbcdIniPath();

// The layout database password: $VANTOR_DB_PASSWORD when set, else key LayoutDbPassword
// of section paths in vantor.INI when present, else the built-in default. Secret: never
// log or show it.
QString layoutDbPassword();

} // namespace platform
