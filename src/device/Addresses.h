#pragma once

namespace kt41::device {

// The network addresses a KT-41 controller can have: the device page's
// "Сетевой адрес" accepts 1..239, and so does every command that asks a
// controller by its address or looks for one (kt41ctl --address, --first and
// --last of the scan, the scan window). The address dialog keeps to 1..238.
// The bus itself carries units up to 247; the driver refuses only what the
// bus cannot carry.
inline constexpr int kFirstAddress = 1;
inline constexpr int kLastAddress = 239;

constexpr bool IsControllerAddress(long long address) {
    return address >= kFirstAddress && address <= kLastAddress;
}

} // namespace kt41::device
