#pragma once

// A Modbus server for holding registers: functions 03, 16 and 23 over a map of
// register areas, each with the rule for writing it. It takes a request PDU
// apart, checks it against the standard's limits and the map's access rules,
// and asks a RegisterSpace for the words; it knows nothing of what the words
// mean. Every refusal is decided before anything is read or written, so a
// refused request changes nothing.
//
// The checks, in order, each answered with the exception named:
//   a function other than 03, 16, 23                          01
//   a PDU of the wrong length, a quantity of 0 or above the
//   function's limit, a byte count that is not 2 x quantity   03
//   a range that is not inside one area, a write to an area
//   or a word that is not writable, a partial write of an
//   area written only whole                                   02
//   the values a write brings (RegisterSpace::Refuse)          what it says
// Function 23 writes first and reads afterwards; both of its ranges and the
// values of its write are checked before the write is done.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kt41::sim {

// How the registers of an area may be written.
enum class WriteRule {
    None,      // read only
    AnyRun,    // any run of its first Writable registers
    WholeArea, // only all of its registers in one request, first register first
};

struct Area {
    std::uint16_t First = 0;
    std::uint16_t Count = 0;
    WriteRule Writes = WriteRule::None;
    std::uint16_t Writable = 0; // AnyRun: registers writable from First
};

// The registers behind a server's areas. `area` is the index of the area in
// the server's map, `offset` the first register's offset in it.
class RegisterSpace {
public:
    virtual ~RegisterSpace() = default;
    // Fills `out` with the words of the registers from `offset` on; one read
    // sees one consistent picture of its area.
    virtual void Read(std::size_t area, std::uint16_t offset, std::span<std::uint16_t> out) = 0;
    // The exception code a write of `words` from `offset` gets for the values
    // it brings, or nullopt to take it. Changes nothing.
    virtual std::optional<std::uint8_t> Refuse(std::size_t area, std::uint16_t offset,
                                               std::span<const std::uint16_t> words) = 0;
    // Takes a write that passed every check.
    virtual void Write(std::size_t area, std::uint16_t offset,
                       std::span<const std::uint16_t> words) = 0;
};

class ModbusServer {
public:
    explicit ModbusServer(std::vector<Area> map);

    // The answer PDU to a request PDU (function code and data): the normal
    // answer or an exception reply (function code | 0x80, exception code).
    std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> request,
                                     RegisterSpace& space) const;

    // The index of the area that holds every register of first..first+count-1.
    std::optional<std::size_t> AreaHolding(std::uint16_t first, std::uint16_t count) const;
    // The exception a read or a write of count registers from first gets for
    // the registers it names (the access rules), or nullopt.
    std::optional<std::uint8_t> ReadRefusal(std::uint16_t first, std::uint16_t count) const;
    std::optional<std::uint8_t> WriteRefusal(std::uint16_t first, std::uint16_t count) const;

private:
    std::vector<std::uint8_t> AnswerRead(std::span<const std::uint8_t> request,
                                         RegisterSpace& space) const;
    std::vector<std::uint8_t> AnswerWrite(std::span<const std::uint8_t> request,
                                          RegisterSpace& space) const;
    std::vector<std::uint8_t> AnswerReadWrite(std::span<const std::uint8_t> request,
                                              RegisterSpace& space) const;
    // The exception a write gets for its range or its values, or nullopt.
    std::optional<std::uint8_t> CheckWrite(std::uint16_t first,
                                           std::span<const std::uint16_t> words,
                                           RegisterSpace& space) const;
    void DoWrite(std::uint16_t first, std::span<const std::uint16_t> words,
                 RegisterSpace& space) const;
    // Appends the byte count and the registers' words to `answer`.
    void DoRead(std::uint16_t first, std::uint16_t count, RegisterSpace& space,
                std::vector<std::uint8_t>& answer) const;

    std::vector<Area> map_;
};

} // namespace kt41::sim
