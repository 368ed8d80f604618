#pragma once

namespace kt41::device {
class TKT41;
}

namespace kt41::config_file {

// True when every field a configuration write sends is 0: the configuration of
// a model that was never read from a controller (a file saved from it holds
// zeros and serial number 0). The identity does not count.
bool IsBlankConfiguration(const device::TKT41& model);

} // namespace kt41::config_file
