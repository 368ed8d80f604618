#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The log lines of the service panel's raw register access.

namespace kt41::catalogue {

// "С 100 адреса прочитано 4 регистров." / "С 100 адреса 4 регистров НЕ прочитано."
std::string RegistersReadText(std::uint16_t first, std::uint16_t count, bool ok);
// "4 регистров с адреса 100 записано." / "4 регистров с адреса 100 НЕ записано!"
std::string RegistersWrittenText(std::uint16_t first, std::uint16_t count, bool ok);
// " 0A FF ...": each byte as a blank and two upper-case hex digits.
std::string HexBytesText(std::span<const std::uint8_t> bytes);

} // namespace kt41::catalogue
