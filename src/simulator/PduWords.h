#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kt41::sim {

// The big-endian word whose high byte is byte `byteOffset` of a PDU. The
// fields of a request PDU follow its one-byte function code, so they start at
// odd bytes: counted in bytes, not in words (modbus::WordAt counts words).
inline std::uint16_t WordAtByte(std::span<const std::uint8_t> pdu, std::size_t byteOffset) {
    return std::uint16_t((pdu[byteOffset] << 8) | pdu[byteOffset + 1]);
}

} // namespace kt41::sim
