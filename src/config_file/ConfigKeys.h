#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kt41::device {
class TKT41;
}

namespace kt41::config_file {

// One key of the configuration file with the model's raw value.
struct ConfigKey {
    std::string Section; // "Contour1", "Input_T3", "ParamDevice", ...
    std::string Key;     // "Tnorm", "Array_Tout/Tout3", "Calendar_Pump/Day1/Point2"
    std::int32_t Raw = 0;
};

// Every key of the file for the model, in the order written (ConfigSchema.h),
// so that two models give lists that can be zipped.
std::vector<ConfigKey> ConfigKeysOf(const device::TKT41& model);

} // namespace kt41::config_file
