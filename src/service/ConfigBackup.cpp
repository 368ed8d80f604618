/*
 * Reads a controller's whole configuration through a model of its own, apart from the session's,
 * and writes it to a configuration file, either at a given path or in a folder under a name built
 * from the serial number and a local time stamp.
 */
#include "ConfigBackup.h"

#include "Session.h"
#include "catalogue/ModelTexts.h"
#include "config_file/ConfigFile.h"
#include "files/Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace kt41::service {

ConfigBackup::ConfigBackup(const Session& session) : copy_(session.ModelOfItsOwn()) {}

bool ConfigBackup::Read() {
    return copy_->ReadConfiguration();
}

bool ConfigBackup::SaveTo(const std::string& utf8Path, std::string* why) const {
    return config_file::SaveToFile(*copy_, utf8Path, why);
}

std::string ConfigBackup::FileName(std::time_t when) const {
    std::tm local{};
    // Converts to local time with the POSIX localtime_r.
    localtime_r(&when, &local);
    char stamp[32];
    // Hyphens separate the time's fields, so the name holds no colon.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(catalogue::kFileNamePrefix) + catalogue::GetSerialNumberText(*copy_) + " " +
           stamp + ".c50";
}

bool ConfigBackup::SaveInFolder(const std::string& utf8Folder, std::time_t when, std::string* path,
                                std::string* why) const {
    const std::filesystem::path folder = files::PathFromUtf8(utf8Folder);
    const std::string file = files::Utf8FromPath(folder / files::PathFromUtf8(FileName(when)));
    // The path is reported even when the save that follows fails.
    if (path != nullptr) {
        *path = file;
    }
    // A folder that cannot be made lets the save fail with its reason in the
    // user's words ("нет прав на запись", "нет такой папки").
    std::error_code ignored;
    // Its error is ignored; a missing or unwritable folder shows up as the save's failure and its
    // reason.
    std::filesystem::create_directories(folder, ignored);
    return SaveTo(file, why);
}

} // namespace kt41::service
