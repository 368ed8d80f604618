#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kt41::device {
class TKT41;
}

namespace kt41::config_file {

// The configuration file: one controller's configuration as an XML document
// with the root Config_KT-41 (extension ".c50"). Paths are UTF-8.

// Writes the whole model (not the manual state) so that the file at the path
// is at every instant either the complete previous file or the complete new
// one, even when the program is killed or the disk fills up half-way: the
// document goes to a temporary file in the same folder, is flushed to disk and
// then renamed over the path (see files/ReplaceFile.h). No backup file is made or
// touched. A path that is a folder, or an existing file that may not be
// written, is refused; a symbolic link keeps pointing to the saved file; an
// existing file keeps its permissions.
// On false the previous file is in place, unchanged, and `why` (when given)
// receives the reason as the user reads it ("нет места на диске", "нет прав
// на запись", ...). Shows no message.
bool SaveToFile(const device::TKT41& model, const std::string& utf8Path,
                std::string* why = nullptr);

// The document SaveToFile writes, as text: a configuration kept elsewhere
// than in a file (the history's snapshots) is kept in the file's own format.
std::string ConfigurationText(const device::TKT41& model);

// The keys of one element that a configuration write sends and that the file
// does not hold, with the value each took in the model: its default inside a
// present element, 0 when the element itself is missing.
struct MissingKeys {
    struct Key {
        std::string Path; // "Tnorm", "Array_Tout/Tout3", "Calendar_Pump/Day1/Point2"
        std::int32_t Value = 0;
    };
    std::string Element;       // "Contour1", "Input_T3", "ParamDevice", ...
    bool WholeElement = false; // the element is missing altogether
    std::vector<Key> Keys;     // in the order of the file
};

// What LoadFromFile found besides its result.
struct LoadReport {
    // On false: why the file was refused, in the words the user reads ("нет
    // такого файла", "файл не является документом XML (ошибка в байте 17)",
    // "значение «x» ключа Contour1/Tnorm не является целым числом", ...).
    std::string Why;
    // On true: the elements under the root that were missing (Contour1,
    // Input_T3, ParamDevice, ...), in the order of the file; their parts of
    // the model stayed zero.
    std::vector<std::string> Missing;
    // On true: every element, present or not, that lacks keys a write sends,
    // in the order of the file. Empty for a complete file.
    std::vector<MissingKeys> Incomplete;
};

// What the user calls an element under the root: "контур 1", "вход T3",
// "общие настройки", "калибровка".
std::string SectionTitle(const std::string& element);

// The first `shown` keys an element lacks, and how many more:
// "Tnorm, Cycle, Tmin и ещё 112".
std::string MissingKeysText(const MissingKeys& missing, std::size_t shown);
// Every key an element lacks with the value the model took for it:
// "Tnorm = 50, Cycle = 180, Array_Tout/Tout1 = -10".
std::string FilledKeysText(const MissingKeys& missing);

// Replaces the model's configuration with the file's content.
//  - false, no message: no such file, not a regular file, or not XML;
//  - false after the error message "Не верный формат файла.": a root element
//    other than Config_KT-41;
//  - otherwise the elements are read: a missing contour, ParamDevice or
//    CalibrTemperatureAndPressure element shows its warning and stays zero, a
//    missing input element stays zero silently, and a missing key inside a
//    present element takes its default;
//  - a value that is not a decimal integer (an empty element included) ends the
//    reading with false.
// On true the model is Reset and holds the file's configuration; on false it
// is left exactly as it was (a file refused half-way never leaves a mixture).
// Messages go to the model's NotifyWindow; without one they are dropped. A
// report, when given, receives the reason of a refusal and the missing elements.
bool LoadFromFile(device::TKT41& model, const std::string& utf8Path, LoadReport* report = nullptr);

// LoadFromFile on a document held as text (ConfigurationText's).
bool LoadFromText(device::TKT41& model, const std::string& document, LoadReport* report = nullptr);

} // namespace kt41::config_file
