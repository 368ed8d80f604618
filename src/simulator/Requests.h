#pragma once

// Requests by the registers they name: what the call log records of each
// request, and what a fault rule or a count of the log picks requests by.

#include "RegisterTable.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kt41::sim {

// The function and register ranges of one request PDU: function 03 its read
// range, function 16 its write range, function 23 its read range (First,
// Count) and its write range (WriteFirst, WriteCount). Fields a PDU too short
// to hold them does not give stay 0.
struct RequestShape {
    std::uint8_t FunctionCode = 0;
    std::uint16_t First = 0;
    std::uint16_t Count = 0;
    std::uint16_t WriteFirst = 0;
    std::uint16_t WriteCount = 0;
};

RequestShape ShapeOf(std::span<const std::uint8_t> pdu);

// Which requests a rule concerns; an empty member matches anything. First and
// Count match either range of a function 23 request.
struct RequestPattern {
    std::optional<std::uint8_t> FunctionCode;
    std::optional<std::uint16_t> First;
    std::optional<std::uint16_t> Count;

    bool Matches(const RequestShape& request) const;

    // Function 03 of count registers from first, function 16 likewise.
    static RequestPattern Read(std::uint16_t first, std::uint16_t count);
    static RequestPattern Write(std::uint16_t first, std::uint16_t count);
};

// A read of a whole block, or of its first `count` words (the connect reads
// the identity's first four); a write of a whole block.
RequestPattern ReadOf(Block block, std::optional<std::uint16_t> count = std::nullopt);
RequestPattern WriteOf(Block block);
// The archive's function 23 transaction: the request written, the answer read.
RequestPattern ArchiveExchange();

} // namespace kt41::sim
