/*
 * Reduces a request PDU to its function code and register ranges, then matches it against patterns
 * whose unset members match anything. Helpers build the patterns from the block map; a block read
 * defaults to the whole block.
 */
#include "Requests.h"

#include "PduWords.h"

#include "modbus/Standard.h"

namespace kt41::sim {

RequestShape ShapeOf(std::span<const std::uint8_t> pdu) {
    RequestShape shape;
    if (pdu.empty()) {
        return shape;
    }
    shape.FunctionCode = pdu[0];
    // A PDU shorter than five bytes keeps the default range. A read-write request also carries its
    // write range in bytes 5..8.
    if (pdu.size() >= 5) {
        shape.First = WordAtByte(pdu, 1);
        shape.Count = WordAtByte(pdu, 3);
    }
    if (shape.FunctionCode == modbus::kReadWriteMultipleRegisters && pdu.size() >= 9) {
        shape.WriteFirst = WordAtByte(pdu, 5);
        shape.WriteCount = WordAtByte(pdu, 7);
    }
    return shape;
}

bool RequestPattern::Matches(const RequestShape& r) const {
    if (FunctionCode && *FunctionCode != r.FunctionCode) {
        return false;
    }
    const auto range = [&](std::uint16_t first, std::uint16_t count) {
        return (!First || *First == first) && (!Count || *Count == count);
    };
    // A read-write request matches on either its read range or its write range. Only patterns with
    // no function code, or with that one, get this far.
    return range(r.First, r.Count) || (r.FunctionCode == modbus::kReadWriteMultipleRegisters &&
                                       range(r.WriteFirst, r.WriteCount));
}

RequestPattern RequestPattern::Read(std::uint16_t first, std::uint16_t count) {
    return {modbus::kReadHoldingRegisters, first, count};
}

RequestPattern RequestPattern::Write(std::uint16_t first, std::uint16_t count) {
    return {modbus::kWriteMultipleRegisters, first, count};
}

RequestPattern ReadOf(Block block, std::optional<std::uint16_t> count) {
    return RequestPattern::Read(EntryOf(block).First, count.value_or(EntryOf(block).Count));
}

RequestPattern WriteOf(Block block) {
    return RequestPattern::Write(EntryOf(block).First, EntryOf(block).Count);
}

RequestPattern ArchiveExchange() {
    return {modbus::kReadWriteMultipleRegisters, EntryOf(Block::ArchiveAnswer).First,
            EntryOf(Block::ArchiveAnswer).Count};
}

} // namespace kt41::sim
