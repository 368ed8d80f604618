#pragma once

#include <cstddef>
#include <cstdint>

namespace kt41::spreadsheet {

// Bounds on a workbook template, far above any real one (the delivered
// template is some 10 KB, a sheet of a few hundred formatted rows some
// 100 KB), so that a damaged or hostile file is refused quickly and with
// little memory instead of being unpacked.

// The template file itself.
inline constexpr std::size_t kMaxTemplateBytes = std::size_t(32) << 20;
// Entries of the zip archive (parts, pictures, ...).
inline constexpr std::size_t kMaxPackageEntries = 10000;
// One part unpacked, and all parts together unpacked.
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t(32) << 20;
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t(128) << 20;
// A part larger than kRatioCheckedBytes unpacked may be at most this many
// times its packed size: XML packs some 10 to 30 times, a zip bomb of zeros
// about 1000 times.
inline constexpr std::uint64_t kRatioCheckedBytes = std::uint64_t(1) << 20;
inline constexpr std::uint64_t kMaxPackingRatio = 100;

// The workbook format's own limits: rows 1..1048576, columns A..XFD.
inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;
// Number format ids of a styles part (built-in ones below 164, custom ones
// above); the format keeps them far below this.
inline constexpr int kMaxFormatId = 65535;

} // namespace kt41::spreadsheet
