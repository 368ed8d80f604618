#pragma once

#include <cstdint>

// Numbers of the Modbus standard that both ends of a line use: function codes,
// exception codes, quantity limits and unit addresses. Nothing here belongs to
// one kind of device.
//
// MODBUS Application Protocol V1.1b3 (sections named below) and MODBUS over
// Serial Line V1.02.

namespace kt41::modbus {

// Function codes, section 6.
inline constexpr std::uint8_t kReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
inline constexpr std::uint8_t kReadWriteMultipleRegisters = 0x17;
inline constexpr std::uint8_t kExceptionFlag = 0x80;

// Quantity limits of one request: 6.3 read holding registers, 1 to 125 (0x7D);
inline constexpr std::uint16_t kMaxReadRegisters = 125;
// 6.12 write multiple registers, 1 to 123 (0x7B);
inline constexpr std::uint16_t kMaxWriteRegisters = 123;
// 6.17 read/write multiple registers: read 1 to 125, write 1 to 121 (0x79).
inline constexpr std::uint16_t kMaxReadWriteReadRegisters = 125;
inline constexpr std::uint16_t kMaxReadWriteWriteRegisters = 121;

// Exception codes, section 7.
inline constexpr std::uint8_t kIllegalFunction = 0x01;
inline constexpr std::uint8_t kIllegalDataAddress = 0x02;
inline constexpr std::uint8_t kIllegalDataValue = 0x03;
inline constexpr std::uint8_t kServerDeviceFailure = 0x04;
inline constexpr std::uint8_t kServerDeviceBusy = 0x06;
// A gateway's answers: no path to the unit, or the unit did not answer.
inline constexpr std::uint8_t kGatewayPathUnavailable = 0x0A;
inline constexpr std::uint8_t kGatewayTargetFailed = 0x0B;

// Unit addresses, Serial Line 2.2: 0 is the broadcast address, 1 to 247 are
// units.
inline constexpr std::uint8_t kBroadcast = 0;
inline constexpr std::uint8_t kFirstUnit = 1;
inline constexpr std::uint8_t kLastUnit = 247;

} // namespace kt41::modbus
