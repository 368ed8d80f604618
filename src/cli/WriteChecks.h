#pragma once

#include <string>

namespace kt41::service {
struct WriteTarget;
}

namespace kt41::config_file {
struct LoadReport;
struct MissingKeys;
} // namespace kt41::config_file

namespace kt41::cli {

// What a file lacks of the configuration a write sends, for the line that
// refuses it: "нет настройки: вход P3, калибровка; нет ключей: контур 1
// (Tnorm, Cycle, Tmin и ещё 112)". Empty for a complete file.
std::string IncompleteFileText(const config_file::LoadReport& report);
// What a write of such a file with --force puts in place of one element's
// missing keys: "в файле нет настройки «вход T3», записывается: Contour = 0,
// Func = 0, Alarm = 0", "в настройке «контур 1» файла нет ключей,
// записывается: Tnorm = 50, ...".
std::string FilledKeysLine(const config_file::MissingKeys& missing);

// What kt41ctl write says about a controller that is not the one its file is
// for (service::CheckWriteTarget: the file of another serial number, a blank
// file, an identity that did not come), without "kt41ctl: " and the newline.
// The refusal names the file and both serial numbers; the warning goes before
// a write that --force makes all the same.
std::string WriteTargetRefusal(const service::WriteTarget& target, const std::string& file);
std::string WriteTargetWarning(const service::WriteTarget& target);

} // namespace kt41::cli
