#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Modbus carries every register as a big-endian word (MODBUS Application
// Protocol V1.1b3, 4.2): word k of a run of registers takes bytes 2k (the high
// byte) and 2k + 1. These two are the only place the program turns words into
// bytes and back; the device model's blocks, the PDUs and the TCP header all
// use them.

namespace kt41::modbus {

// Word k (counted in words, not bytes) of `bytes`, which holds at least 2k + 2
// bytes.
constexpr std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t k) {
    return std::uint16_t((bytes[2 * k] << 8) | bytes[2 * k + 1]);
}

// Stores `value` as word k of `bytes`.
constexpr void PutWord(std::span<std::uint8_t> bytes, std::size_t k, std::uint16_t value) {
    bytes[2 * k] = std::uint8_t(value >> 8);
    bytes[2 * k + 1] = std::uint8_t(value);
}

} // namespace kt41::modbus
