/*
 * Answers holding-register request PDUs for functions 03, 16 and 23 against the area map. Answer
 * dispatches on the function code; each handler checks the PDU's length and quantities, then the
 * access rules through ReadRefusal or WriteRefusal, then the written values through
 * RegisterSpace::Refuse, and only then calls DoWrite or DoRead. Both Do functions look the area up
 * again with AreaHolding and take its result without checking, so they must run only after the
 * range was accepted.
 */
#include "ModbusServer.h"

#include "PduWords.h"

#include "modbus/Standard.h"

namespace kt41::sim {

namespace {

std::vector<std::uint16_t> WordsOf(std::span<const std::uint8_t> bytes) {
    // An odd trailing byte is dropped; the handlers check the length first, so the data they pass
    // always holds exactly 2 bytes per word.
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t k = 0; k < words.size(); ++k) {
        words[k] = WordAtByte(bytes, 2 * k);
    }
    return words;
}

std::vector<std::uint8_t> Exception(std::uint8_t function, std::uint8_t code) {
    // The exception reply is two bytes: the function code with the exception flag set, then the
    // exception code.
    return {std::uint8_t(function | modbus::kExceptionFlag), code};
}

} // namespace

ModbusServer::ModbusServer(std::vector<Area> map) : map_(std::move(map)) {}

std::optional<std::size_t> ModbusServer::AreaHolding(std::uint16_t first,
                                                     std::uint16_t count) const {
    // A count of zero is held by no area.
    if (count == 0) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < map_.size(); ++k) {
        const Area& a = map_[k];
        // The end is summed in 32 bits so a range near 65535 does not wrap. With an area First
        // 100, Count 20: first 110 and count 10 ends at 120 and fits; count 11 does not. The first
        // area in map order that fits wins.
        if (first >= a.First && std::uint32_t(first) + count <= std::uint32_t(a.First) + a.Count) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> ModbusServer::ReadRefusal(std::uint16_t first,
                                                      std::uint16_t count) const {
    if (!AreaHolding(first, count)) {
        return modbus::kIllegalDataAddress;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> ModbusServer::WriteRefusal(std::uint16_t first,
                                                       std::uint16_t count) const {
    const auto index = AreaHolding(first, count);
    if (!index) {
        return modbus::kIllegalDataAddress;
    }
    const Area& a = map_[*index];
    // AreaHolding returned an area whose First is at or below first, so the offset does not
    // underflow.
    const std::uint16_t offset = std::uint16_t(first - a.First);
    switch (a.Writes) {
    case WriteRule::None:
        return modbus::kIllegalDataAddress;
    case WriteRule::AnyRun:
        // With First 100 and Writable 4, a write of 3 registers from 102 reaches offset 5 and is
        // refused; from 101 it ends at 4 and passes.
        if (offset + count > a.Writable) {
            return modbus::kIllegalDataAddress;
        }
        return std::nullopt;
    case WriteRule::WholeArea:
        // An area written whole must be written from its First with exactly Count registers.
        if (offset != 0 || count != a.Count) {
            return modbus::kIllegalDataAddress;
        }
        return std::nullopt;
    }
    // A WriteRule value outside the three listed is refused like a read-only area.
    return modbus::kIllegalDataAddress;
}

std::vector<std::uint8_t> ModbusServer::Answer(std::span<const std::uint8_t> request,
                                               RegisterSpace& space) const {
    if (request.empty()) {
        // An empty PDU has no function code, so its exception reply carries 0 as the function.
        return Exception(0, modbus::kIllegalFunction);
    }
    switch (request[0]) {
    case modbus::kReadHoldingRegisters:
        return AnswerRead(request, space);
    case modbus::kWriteMultipleRegisters:
        return AnswerWrite(request, space);
    case modbus::kReadWriteMultipleRegisters:
        return AnswerReadWrite(request, space);
    default:
        return Exception(request[0], modbus::kIllegalFunction);
    }
}

std::optional<std::uint8_t> ModbusServer::CheckWrite(std::uint16_t first,
                                                     std::span<const std::uint16_t> words,
                                                     RegisterSpace& space) const {
    if (const auto refusal = WriteRefusal(first, std::uint16_t(words.size()))) {
        return refusal;
    }
    // WriteRefusal already found an area for this range, so AreaHolding has a value here.
    const std::size_t index = *AreaHolding(first, std::uint16_t(words.size()));
    return space.Refuse(index, std::uint16_t(first - map_[index].First), words);
}

void ModbusServer::DoWrite(std::uint16_t first, std::span<const std::uint16_t> words,
                           RegisterSpace& space) const {
    const std::size_t index = *AreaHolding(first, std::uint16_t(words.size()));
    space.Write(index, std::uint16_t(first - map_[index].First), words);
}

void ModbusServer::DoRead(std::uint16_t first, std::uint16_t count, RegisterSpace& space,
                          std::vector<std::uint8_t>& answer) const {
    const std::size_t index = *AreaHolding(first, count);
    std::vector<std::uint16_t> words(count);
    space.Read(index, std::uint16_t(first - map_[index].First), words);
    // The byte count is 2 x count, and each word follows high byte first.
    answer.push_back(std::uint8_t(2 * count));
    for (const std::uint16_t w : words) {
        answer.push_back(std::uint8_t(w >> 8));
        answer.push_back(std::uint8_t(w));
    }
}

std::vector<std::uint8_t> ModbusServer::AnswerRead(std::span<const std::uint8_t> request,
                                                   RegisterSpace& space) const {
    const std::uint8_t function = request[0];
    // Function, two address bytes and two quantity bytes: exactly 5.
    if (request.size() != 5) {
        return Exception(function, modbus::kIllegalDataValue);
    }
    const std::uint16_t first = WordAtByte(request, 1);
    const std::uint16_t count = WordAtByte(request, 3);
    if (count < 1 || count > modbus::kMaxReadRegisters) {
        return Exception(function, modbus::kIllegalDataValue);
    }
    if (const auto refusal = ReadRefusal(first, count)) {
        return Exception(function, *refusal);
    }
    std::vector<std::uint8_t> answer{function};
    DoRead(first, count, space, answer);
    return answer;
}

std::vector<std::uint8_t> ModbusServer::AnswerWrite(std::span<const std::uint8_t> request,
                                                    RegisterSpace& space) const {
    const std::uint8_t function = request[0];
    if (request.size() < 6) {
        return Exception(function, modbus::kIllegalDataValue);
    }
    const std::uint16_t first = WordAtByte(request, 1);
    const std::uint16_t count = WordAtByte(request, 3);
    // The byte count at byte 5 and the PDU's length must both agree with the quantity; a mismatch
    // is a data-value error, decided before any address check.
    if (count < 1 || count > modbus::kMaxWriteRegisters || request[5] != 2 * count ||
        request.size() != 6 + 2 * std::size_t(count)) {
        return Exception(function, modbus::kIllegalDataValue);
    }
    const std::vector<std::uint16_t> words = WordsOf(request.subspan(6));
    if (const auto refusal = CheckWrite(first, words, space)) {
        return Exception(function, *refusal);
    }
    DoWrite(first, words, space);
    // The normal answer echoes the starting address and the quantity from the request.
    return {function, request[1], request[2], request[3], request[4]};
}

std::vector<std::uint8_t> ModbusServer::AnswerReadWrite(std::span<const std::uint8_t> request,
                                                        RegisterSpace& space) const {
    const std::uint8_t function = request[0];
    if (request.size() < 10) {
        return Exception(function, modbus::kIllegalDataValue);
    }
    const std::uint16_t readFirst = WordAtByte(request, 1);
    const std::uint16_t readCount = WordAtByte(request, 3);
    const std::uint16_t writeFirst = WordAtByte(request, 5);
    const std::uint16_t writeCount = WordAtByte(request, 7);
    // A header of 10 bytes, the read address and quantity, the write address and quantity and a
    // byte count, then the written words.
    if (readCount < 1 || readCount > modbus::kMaxReadWriteReadRegisters || writeCount < 1 ||
        writeCount > modbus::kMaxReadWriteWriteRegisters || request[9] != 2 * writeCount ||
        request.size() != 10 + 2 * std::size_t(writeCount)) {
        return Exception(function, modbus::kIllegalDataValue);
    }
    const std::vector<std::uint16_t> words = WordsOf(request.subspan(10));
    // Both ranges and the written values are checked before anything is done,
    // so a refused read leaves the write undone.
    if (const auto refusal = WriteRefusal(writeFirst, writeCount)) {
        return Exception(function, *refusal);
    }
    if (const auto refusal = ReadRefusal(readFirst, readCount)) {
        return Exception(function, *refusal);
    }
    if (const auto refusal = CheckWrite(writeFirst, words, space)) {
        return Exception(function, *refusal);
    }
    DoWrite(writeFirst, words, space);
    std::vector<std::uint8_t> answer{function};
    // The read runs after the write, so where the ranges overlap the answer shows the values just
    // written.
    DoRead(readFirst, readCount, space, answer);
    return answer;
}

} // namespace kt41::sim
