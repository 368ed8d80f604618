/*
 * Finds the archive workbook template and the user's documents folder, and writes read records
 * into a workbook. DefaultArchiveTemplate prefers the user's copy below the folder
 * UserDocumentsFolder finds, and otherwise falls back to DeliveredArchiveTemplate, which looks in
 * the current directory before the installed data folder beside the program.
 * WriteArchiveWorkbookFile turns the records into a sheet dated today and hands it to the
 * spreadsheet writer. No state is kept between calls.
 */
#include "ArchiveWorkbookOutput.h"

#include "catalogue/FolderNames.h"
#include "catalogue/ModelTexts.h"
#include "device/TKT41.h"
#include "files/Utf8Path.h"
#include "service/ArchiveExport.h"
#include "spreadsheet/ArchiveWorkbook.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace kt41::cli {

namespace {

// tm_mon counts months from 0 and tm_year counts years from 1900, hence the +1 and +1900;
// localtime_r fills `local` with the local time of `now`.
std::string TodayText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return text;
}

} // namespace

std::filesystem::path DeliveredArchiveTemplate(const std::filesystem::path& programFile) {
    namespace fs = std::filesystem;
    const fs::path relative = files::PathFromUtf8(catalogue::kTemplateSubfolder) /
                              files::PathFromUtf8(catalogue::kDeliveredTemplate);
    std::error_code ignored;
    // A relative path is tried against the current directory first; the error_code overload keeps
    // filesystem errors from throwing, so a path that cannot be checked counts as absent.
    if (fs::is_regular_file(relative, ignored)) {
        return relative;
    }
    // This fallback is returned without checking that it exists; the caller finds out when the
    // template is opened.
    return programFile.parent_path() / files::PathFromUtf8(catalogue::kInstalledDataFolder) /
           relative;
}

std::filesystem::path UserDocumentsFolder(const std::string& home, const std::string& configHome) {
    namespace fs = std::filesystem;
    const fs::path homePath = files::PathFromUtf8(home);
    // An empty configHome means the default <home>/.config.
    const fs::path config =
        configHome.empty() ? homePath / ".config" : files::PathFromUtf8(configHome);
    // A file that cannot be opened yields no lines, so the loop is skipped and <home>/Documents is
    // returned.
    std::ifstream dirs(config / "user-dirs.dirs");
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(dirs, line);) {
        if (!line.starts_with(key)) {
            continue;
        }
        std::string value = line.substr(key.size());
        // One pair of surrounding double quotes is removed, so "\"$HOME/Docs\"" becomes
        // $HOME/Docs.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // For "$HOME/Docs" substr(6) skips "$HOME/" and gives "Docs" below home; a bare "$HOME"
        // (size 5) gives substr(5), the empty rest, so home itself.
        if (value.starts_with("$HOME")) {
            return homePath / files::PathFromUtf8(value.substr(value.size() > 5 ? 6 : 5));
        }
        // An absolute path is used as it stands; a value in any other form is passed over and
        // later lines are still searched.
        if (value.starts_with("/")) {
            return files::PathFromUtf8(value);
        }
    }
    return homePath / "Documents";
}

std::filesystem::path UserArchiveTemplate(const std::filesystem::path& documents) {
    // Where the program's first start copies the template, below the documents.
    return documents / files::PathFromUtf8(catalogue::kProductFolder) /
           files::PathFromUtf8(catalogue::kTemplateSubfolder) /
           files::PathFromUtf8(catalogue::kCopiedTemplate);
}

std::filesystem::path DefaultArchiveTemplate(const std::filesystem::path& programFile,
                                             const std::filesystem::path& documents) {
    const std::filesystem::path copy = UserArchiveTemplate(documents);
    std::error_code ignored;
    // A user copy that cannot be checked counts as missing, and the delivered template is used.
    return std::filesystem::is_regular_file(copy, ignored) ? copy
                                                           : DeliveredArchiveTemplate(programFile);
}

void WriteArchiveWorkbookFile(const std::filesystem::path& workbook,
                              const std::filesystem::path& templateFile,
                              const std::vector<device::TArxRecord>& records,
                              const device::AnalogTypes& types, const std::string& serialNumber) {
    // The date is taken at each call, so a workbook written just after midnight carries the new
    // day.
    spreadsheet::WriteArchiveWorkbook(
        templateFile, workbook, service::ArchiveSheetOf(records, types, serialNumber, TodayText()));
}

} // namespace kt41::cli
