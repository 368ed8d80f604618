#pragma once

#include <cstdint>

// The controller's side of the bus: where every block lives among the Modbus
// holding registers, as docs/protocol.md's "Register map" gives it. The
// driver's functions reach these blocks through the function table
// (FunctionTable.h); the simulator keeps a view of its own, written from the
// same page.
//
// A block of N big-endian words travels as N consecutive registers, word k in
// register first + k, unchanged.

namespace kt41::protocol {

struct Range {
    std::uint16_t First = 0;
    std::uint16_t Count = 0;

    constexpr bool operator==(const Range&) const = default;
};

// General-purpose registers for the service panel (ReadRegisters and
// WriteRegisters); the controller gives them no meaning.
inline constexpr Range kGeneral{0x0000, 256};

// Identity block, read only: w0 Model, w1 SerialNumber, w2 Version,
// w3 Manufact_date, w4..w22 unused. Connect_Device_KT41 reads w0..w3.
inline constexpr Range kIdentity{0x0100, 23};
inline constexpr Range kConnectIdentity{0x0100, 4};
inline constexpr std::uint16_t kIdentityVersionWord = 2;

inline constexpr Range kContourTable{0x0200, 8};

// Contours 1 and 2 (full block) and 3 and 4 (reduced block), one block per
// contour, kContourStride registers apart.
inline constexpr Range kContour1{0x0300, 120};
inline constexpr Range kContour3{0x0500, 21};
inline constexpr std::uint16_t kContourStride = 0x0100;

inline constexpr Range kInputsTerm{0x0700, 12};
inline constexpr Range kInputsAnalog{0x0710, 12};
inline constexpr Range kDeviceParams{0x0800, 23};
inline constexpr Range kCalibration{0x0900, 5};

// Manual state, read as one block of 12 words; its first seven words are
// written by three functions of their own.
inline constexpr Range kManualState{0x0A00, 12};
inline constexpr Range kManualModes{0x0A00, 1};
inline constexpr Range kPumpSwitches{0x0A01, 4};
inline constexpr Range kAnalogOutputs{0x0A05, 2};
// Valve drive command: w0 how long the command holds (ms), w1..w4 the command
// of contours 1..4 (0 stop, 1 open, 2 close), w5..w9 zero.
inline constexpr Range kValveCommand{0x0A10, 10};

inline constexpr Range kCurrentData{0x0B00, 21};
inline constexpr Range kAdcCodes{0x0B20, 2};

// Clock, read and written as year (four digits), month, day, hour, minute,
// second.
inline constexpr Range kClock{0x0C00, 6};

// Archive: one function 23 transaction writes the requested hour (year, month,
// day, hour) and reads the found flag (0 or 1) followed by the 18 record words.
inline constexpr Range kArchiveRequest{0x0D00, 4};
inline constexpr Range kArchiveAnswer{0x0D10, 19};

} // namespace kt41::protocol
