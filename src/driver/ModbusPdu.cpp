/*
 * Builds the Modbus request PDUs for reading holding registers, writing multiple registers and the
 * combined read/write, and checks answer PDUs against the request that was sent. Every word is put
 * and read high byte first. The answer checks first look for an exception answer, then check the
 * function code, the length and the echoed fields, and put the reason in *why when why is not
 * null.
 */
#include "ModbusPdu.h"

#include "RegisterMap.h"

namespace kt41::driver::pdu {

namespace {

// Appends high byte then low byte, so 0x1234 adds 0x12, 0x34.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// The caller must make sure bytes holds offset + 1.
std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint16_t((bytes[offset] << 8) | bytes[offset + 1]);
}

// An exception answer is the function code with the top bit set and one byte
// of exception code.
bool IsException(std::span<const std::uint8_t> answer, std::uint8_t function, std::string* why) {
    // Any answer whose first byte is the function with the flag counts as an exception, whatever
    // its length; only a two-byte one has a readable exception code.
    if (!IsExceptionAnswer(answer, function)) {
        return false;
    }
    if (why != nullptr) {
        *why = answer.size() == 2 ? "exception " + std::to_string(answer[1])
                                  : "malformed exception answer";
    }
    return true;
}

// Returns false so that callers can return Fail(...) directly.
bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

} // namespace

bool IsExceptionAnswer(std::span<const std::uint8_t> answer, std::uint8_t function) {
    return !answer.empty() && answer[0] == (function | regmap::kExceptionFlag);
}

bool IsGatewayNoAnswer(std::span<const std::uint8_t> answer) {
    // Tests the flag alone, not a particular function, so a gateway exception to any request
    // matches.
    return answer.size() == 2 && (answer[0] & regmap::kExceptionFlag) != 0 &&
           (answer[1] == modbus::kGatewayPathUnavailable ||
            answer[1] == modbus::kGatewayTargetFailed);
}

std::vector<std::uint8_t> ReadRequest(std::uint16_t first, std::uint16_t count) {
    std::vector<std::uint8_t> out{regmap::kReadHoldingRegisters};
    PutWord(out, first);
    PutWord(out, count);
    return out;
}

std::vector<std::uint8_t> WriteRequest(std::uint16_t first, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out{regmap::kWriteMultipleRegisters};
    PutWord(out, first);
    // Data holds two bytes per register, so 4 bytes give a register count of 2 and a byte count of
    // 4.
    PutWord(out, std::uint16_t(data.size() / 2));
    out.push_back(std::uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> ReadWriteRequest(std::uint16_t readFirst, std::uint16_t readCount,
                                           std::uint16_t writeFirst,
                                           std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out{regmap::kReadWriteMultipleRegisters};
    PutWord(out, readFirst);
    PutWord(out, readCount);
    PutWord(out, writeFirst);
    PutWord(out, std::uint16_t(data.size() / 2));
    out.push_back(std::uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::optional<std::span<const std::uint8_t>> ReadAnswerData(std::span<const std::uint8_t> answer,
                                                            std::uint8_t function,
                                                            std::uint16_t count, std::string* why) {
    if (IsException(answer, function, why)) {
        return std::nullopt;
    }
    if (answer.size() < 2 || answer[0] != function) {
        Fail(why, "answer to another function");
        return std::nullopt;
    }
    // Both the byte-count field and the whole size must agree with count: for count 3 the field
    // must be 6.
    if (answer[1] != 2 * count || answer.size() != ReadAnswerLength(count)) {
        Fail(why, "answer of wrong length");
        return std::nullopt;
    }
    // The register data after the function code and byte count, viewed in place, so it is valid
    // only while answer's storage lives.
    return answer.subspan(2);
}

bool WriteAnswerOk(std::span<const std::uint8_t> answer, std::uint16_t first, std::uint16_t count,
                   std::string* why) {
    if (IsException(answer, regmap::kWriteMultipleRegisters, why)) {
        return false;
    }
    if (answer.empty() || answer[0] != regmap::kWriteMultipleRegisters) {
        return Fail(why, "answer to another function");
    }
    if (answer.size() != WriteAnswerLength()) {
        return Fail(why, "answer of wrong length");
    }
    // A write answer echoes the start register at offset 1 and the register count at offset 3.
    if (WordAt(answer, 1) != first || WordAt(answer, 3) != count) {
        return Fail(why, "answer for other registers");
    }
    return true;
}

} // namespace kt41::driver::pdu
