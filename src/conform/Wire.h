#pragma once

#include "RawLine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kt41::conform {

// What came back for a request, as the rules judge it.
struct Reply {
    RawAnswer Raw;
    // The normal answer of the function asked, well formed: for a read its
    // byte count and length, for a write the echo of first register and count.
    bool Ok = false;
    std::optional<std::uint8_t> Exception; // an exception reply's code
    std::vector<std::uint16_t> Words;      // a read's registers, when Ok
    std::string Problem;                   // why it is not Ok, in the report's words

    // What was seen, for a rule that expected something else: "нет ответа",
    // "исключение 02", "ответ без ошибок".
    std::string Seen() const;
};

// The requests of the check to the controller at one unit, over a raw line.
// Each is sent a second time when no whole answer came, as the tool's driver
// does, except where one attempt is asked for (Once).
class Wire {
public:
    Wire(RawLine& line, std::uint8_t unit) : line_(line), unit_(unit) {}

    RawLine& Line() { return line_; }
    std::uint8_t Unit() const { return unit_; }

    // Function 03: `count` registers from `first`.
    Reply Read(std::uint16_t first, std::uint16_t count, std::optional<std::uint8_t> unit = {});
    // Function 16: `words` from `first`.
    Reply Write(std::uint16_t first, std::span<const std::uint16_t> words);
    // Function 23: writes `words` from writeFirst, then reads readCount from
    // readFirst.
    Reply ReadWrite(std::uint16_t readFirst, std::uint16_t readCount, std::uint16_t writeFirst,
                    std::span<const std::uint16_t> words);
    // Any request PDU; answerPdu is the length of its answer were it taken.
    Reply Send(std::span<const std::uint8_t> pdu, std::size_t answerPdu);
    // One attempt, for the timing rules.
    RawAnswer Once(std::span<const std::uint8_t> pdu, std::size_t answerPdu);
    // A broadcast (unit 0): one attempt, waited for as long as an answer.
    RawAnswer Broadcast(std::span<const std::uint8_t> pdu, std::size_t answerPdu);

private:
    RawAnswer Ask(std::uint8_t unit, std::span<const std::uint8_t> pdu, std::size_t answerPdu);

    RawLine& line_;
    std::uint8_t unit_;
};

// The words of a run of registers as bytes on the wire, big-endian.
std::vector<std::uint8_t> WireBytes(std::span<const std::uint16_t> words);
// "0x002D".
std::string Hex(std::uint16_t word);
// "нет ответа", "ответ оборван паузой после байта 5", ...: what a raw answer
// that is no whole answer shows.
std::string OutcomeText(const RawAnswer& answer);
// The first word where `read` differs from `expected`, as "w69: ожидалось
// 0x002D, прочитано 0x000D" (and how many more differ); empty when equal.
std::string FirstDifference(std::span<const std::uint16_t> expected,
                            std::span<const std::uint16_t> read, std::uint16_t firstWord = 0);

} // namespace kt41::conform
