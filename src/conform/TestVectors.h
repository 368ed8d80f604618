#pragma once

#include "Blocks.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kt41::conform {

// A configuration block and the words the check writes into it.
struct BlockVector {
    std::string_view Section; // the heading of docs/protocol.md that lays it out
    BlockSpan Block;
    std::vector<std::uint16_t> Words;
};

// Every configuration block, in the order the tool writes them: the contour
// table, contours 1..4, the thermometer and 4-20 mA inputs, the device
// parameters (whose w0, the line speed, the check sets to the speed in force)
// and the calibration.
const std::vector<BlockVector>& ConfigurationVectors();

// Words for all 256 general-purpose registers.
std::vector<std::uint16_t> GeneralRegisterWords();

} // namespace kt41::conform
