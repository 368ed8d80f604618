#pragma once

#include "device/BlockCodec.h"
#include "device/Records.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kt41::device {
class TKT41;
}

namespace kt41::cli {

// The delivered template "Шаблоны_Архива/Шаблон Orvald.xltx": in the current
// directory when it holds one, else in the installed data folder
// <program folder>/../share/kt41-config (which the build tree links to data/).
std::filesystem::path DeliveredArchiveTemplate(const std::filesystem::path& programFile);

// The user's documents folder as the desktop knows it: XDG_DOCUMENTS_DIR of
// <configHome>/user-dirs.dirs ("$HOME/..." or an absolute path), else
// <home>/Documents. configHome empty: <home>/.config.
std::filesystem::path UserDocumentsFolder(const std::string& home, const std::string& configHome);

// The user's copy of the archive template, made by the program's first start
// and perhaps edited since: <documents>/Orvald/Конфигурация KT-41/
// Шаблоны_Архива/Архив KT-41.xltx.
std::filesystem::path UserArchiveTemplate(const std::filesystem::path& documents);

// The template `archive -o FILE.xlsx` fills without --template: the user's
// copy when it is a regular file, else the delivered one.
std::filesystem::path DefaultArchiveTemplate(const std::filesystem::path& programFile,
                                             const std::filesystem::path& documents);

// kt41ctl archive -o FILE.xlsx: the workbook of the records read (newest
// first), filled into templateFile as the program's export fills it
// (service::ArchiveSheetOf), headed by the controller's serial number (five
// digits), the 4-20 mA columns by `types`, dated today (dd.mm.yyyy). Throws
// spreadsheet::WorkbookError with the reason.
void WriteArchiveWorkbookFile(const std::filesystem::path& workbook,
                              const std::filesystem::path& templateFile,
                              const std::vector<device::TArxRecord>& records,
                              const device::AnalogTypes& types, const std::string& serialNumber);

} // namespace kt41::cli
