// Where the program keeps its own files on Linux. What it would keep in the Windows directory (the encoder
// parameter file): $ORVANE_WINDIR if set, else $XDG_CONFIG_HOME/orvane, else ~/.config/orvane. Its own data
// (backups of receivers): $XDG_DATA_HOME/orvane, else ~/.local/share/orvane.
#pragma once

#include <string>

namespace orvane::platform {

// The folder, created (with its parents) when missing; throws std::system_error with the reason if that
// fails.
std::string WindowsDirectory();

// The folder; not created here (whoever writes into it creates it).
std::string DataDirectory();

}  // namespace orvane::platform
