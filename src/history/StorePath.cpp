/*
 * Works out where the archive history file lies: DefaultStorePath passes XDG_DATA_HOME and the
 * folder HomeFolder finds to StorePathFor, which only joins paths and never touches the disk.
 */
#include "StorePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kt41::history {

namespace {

// $HOME, else the home folder of the user's account, else the current folder.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // getpwuid_r puts the entry's strings in this buffer; when the call fails, or finds no entry,
    // the current folder is used instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

} // namespace

std::filesystem::path StorePathFor(const char* xdgDataHome, const std::string& home) {
    std::filesystem::path data;
    // An empty or relative value is not absolute, so "data" falls back to home/.local/share.
    if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
        data = xdgDataHome;
    } else {
        data = std::filesystem::path(home) / ".local" / "share";
    }
    return data / "kt41-config" / "archive.sqlite";
}

std::filesystem::path DefaultStorePath() {
    return StorePathFor(std::getenv("XDG_DATA_HOME"), HomeFolder());
}

} // namespace kt41::history
