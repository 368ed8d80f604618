/*
 * Builds request PDUs for functions 03, 16 and 23 and checks their answers. Request writes the
 * function code followed by big-endian 16-bit fields, and the two write requests then append a
 * byte count and the register bytes through AppendData. Each answer check runs in the same order:
 * exception reply first, then the echoed function code, then the exact length. A failed check puts
 * its reason in *why, which may be null. ReadAnswerData returns a span that views the caller's
 * answer buffer, so that buffer has to outlive the span.
 */
#include "Pdu.h"

#include "Standard.h"
#include "Words.h"

namespace kt41::modbus::pdu {

namespace {

// A request of `function` with `words` 16-bit fields after the function code.
std::vector<std::uint8_t> Request(std::uint8_t function,
                                  std::initializer_list<std::uint16_t> words) {
    // The function code plus two bytes per field: ReadRequest(0x0010, 4) gives the 5 bytes 03 00
    // 10 00 04.
    std::vector<std::uint8_t> out(1 + 2 * words.size());
    out[0] = function;
    std::size_t k = 0;
    for (const std::uint16_t word : words) {
        // Writing into subspan(1) puts word k at bytes 1 + 2k, after the function code.
        PutWord(std::span(out).subspan(1), k++, word);
    }
    return out;
}

// Appends the byte count and the register bytes of a write.
void AppendData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data) {
    // Functions 16 and 23 carry the byte count last in their fixed fields, directly before the
    // register bytes.
    out.push_back(std::uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// An exception answer is the function code with the top bit set and one byte
// of exception code.
bool IsException(std::span<const std::uint8_t> answer, std::uint8_t function, std::string* why) {
    // A non-exception answer returns false and leaves *why untouched, so the caller goes on to its
    // own checks.
    if (!IsExceptionAnswer(answer, function)) {
        return false;
    }
    // A well-formed exception answer is exactly 2 bytes: {0x83, 0x02} yields "exception 2".
    if (why != nullptr) {
        *why = answer.size() == 2 ? "exception " + std::to_string(answer[1])
                                  : "malformed exception answer";
    }
    return true;
}

// Always returns false, so a bool check can return Fail(...) directly.
bool Fail(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

} // namespace

bool IsExceptionAnswer(std::span<const std::uint8_t> answer, std::uint8_t function) {
    // Only an exception for this very function counts; an empty answer is never one.
    return !answer.empty() && answer[0] == (function | kExceptionFlag);
}

bool IsGatewayNoAnswer(std::span<const std::uint8_t> answer) {
    // Any function's exception counts here, as long as it is 2 bytes and carries code 0x0A or
    // 0x0B.
    return answer.size() == 2 && (answer[0] & kExceptionFlag) != 0 &&
           (answer[1] == kGatewayPathUnavailable || answer[1] == kGatewayTargetFailed);
}

std::vector<std::uint8_t> ReadRequest(std::uint16_t first, std::uint16_t count) {
    return Request(kReadHoldingRegisters, {first, count});
}

std::vector<std::uint8_t> WriteRequest(std::uint16_t first, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out =
        Request(kWriteMultipleRegisters, {first, std::uint16_t(data.size() / 2)});
    AppendData(out, data);
    return out;
}

std::vector<std::uint8_t> ReadWriteRequest(std::uint16_t readFirst, std::uint16_t readCount,
                                           std::uint16_t writeFirst,
                                           std::span<const std::uint8_t> data) {
    // Four fields, then the count and data: 1 + 8 + 1 + data.size() bytes.
    std::vector<std::uint8_t> out =
        Request(kReadWriteMultipleRegisters,
                {readFirst, readCount, writeFirst, std::uint16_t(data.size() / 2)});
    AppendData(out, data);
    return out;
}

std::optional<std::span<const std::uint8_t>> ReadAnswerData(std::span<const std::uint8_t> answer,
                                                            std::uint8_t function,
                                                            std::uint16_t count, std::string* why) {
    if (IsException(answer, function, why)) {
        return std::nullopt;
    }
    // Testing size < 2 also guards the read of answer[1] below.
    if (answer.size() < 2 || answer[0] != function) {
        Fail(why, "answer to another function");
        return std::nullopt;
    }
    // Both the byte count and the total size must match: for count 3 the byte count is 6 and the
    // PDU is 8 bytes, and the returned span is the 6 bytes after index 1.
    if (answer[1] != 2 * count || answer.size() != ReadAnswerLength(count)) {
        Fail(why, "answer of wrong length");
        return std::nullopt;
    }
    return answer.subspan(2);
}

bool WriteAnswerOk(std::span<const std::uint8_t> answer, std::uint16_t first, std::uint16_t count,
                   std::string* why) {
    if (IsException(answer, kWriteMultipleRegisters, why)) {
        return false;
    }
    if (answer.empty() || answer[0] != kWriteMultipleRegisters) {
        return Fail(why, "answer to another function");
    }
    // Function code, first register and count: 5 bytes, no more.
    if (answer.size() != WriteAnswerLength()) {
        return Fail(why, "answer of wrong length");
    }
    // After the function code: the first register and the count, echoed.
    const auto echo = answer.subspan(1);
    // The echo is compared as big-endian words, as WriteRequest sent them.
    if (WordAt(echo, 0) != first || WordAt(echo, 1) != count) {
        return Fail(why, "answer for other registers");
    }
    return true;
}

} // namespace kt41::modbus::pdu
