#pragma once

#include <filesystem>
#include <string>

namespace kt41::history {

// The archive history file of the user, shared by the GUI and kt41ctl:
// $XDG_DATA_HOME/kt41-config/archive.sqlite, and ~/.local/share/kt41-config/
// archive.sqlite when XDG_DATA_HOME is unset, empty or not an absolute path
// (the XDG base directory rule).
std::filesystem::path DefaultStorePath();

// The same from the two values given (XDG_DATA_HOME, which may be null, and
// the home folder).
std::filesystem::path StorePathFor(const char* xdgDataHome, const std::string& home);

} // namespace kt41::history
