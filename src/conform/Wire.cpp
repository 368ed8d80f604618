/*
 * Sends Modbus requests down the line and turns what comes back into a Reply. Ask makes each
 * exchange and repeats it once when no usable answer came. Judge then sets Problem in one of three
 * ways: from the outcome text when there was no answer, from the exception code when the answer is
 * an exception, or from a shape check that each caller supplies. Read and ReadWrite then unpack
 * register words from the judged answer. Once and Broadcast skip both the retry and the judging
 * and return the raw answer.
 */
#include "Wire.h"

#include "modbus/Pdu.h"
#include "modbus/Standard.h"
#include "modbus/Words.h"

#include <cstdio>

namespace kt41::conform {

namespace pdu = modbus::pdu;

namespace {

// Only an answer and Other, where the request was not sent, are final; NoAnswer, Cut, Late,
// Damaged and WrongAnswer get the single repeat in Ask.
bool Retried(RawAnswer::Outcome what) {
    return what != RawAnswer::Outcome::Answer && what != RawAnswer::Outcome::Other;
}

// Two upper-case hex digits with no prefix: code 2 becomes "02".
std::string Code(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", unsigned(code));
    return text;
}

// The reply to a request of `function`, judged by `wellFormed` when it is
// no exception.
Reply Judge(RawAnswer raw, std::uint8_t function,
            const std::function<bool(std::span<const std::uint8_t>, std::string*)>& wellFormed) {
    Reply reply;
    reply.Raw = std::move(raw);
    // When there is no answer, the outcome text becomes Problem and Ok stays false.
    if (reply.Raw.What != RawAnswer::Outcome::Answer) {
        reply.Problem = OutcomeText(reply.Raw);
        return reply;
    }
    const auto& answer = reply.Raw.Pdu;
    // An exception is exactly two bytes: the function code with the exception flag set, then the
    // code. A refused read with code 2 gives Exception 2 and Problem "исключение 02".
    if (answer.size() == 2 && answer[0] == (function | modbus::kExceptionFlag)) {
        reply.Exception = answer[1];
        reply.Problem = "исключение " + Code(answer[1]);
        return reply;
    }
    std::string why;
    // The shape check writes its reason into why, which is quoted in Problem.
    if (!wellFormed(answer, &why)) {
        reply.Problem = "ответ неверного вида (" + why + ")";
        return reply;
    }
    reply.Ok = true;
    return reply;
}

} // namespace

// Gives the text a rule's note quotes: Problem on failure, a fixed phrase when Ok.
std::string Reply::Seen() const {
    return Ok ? std::string("ответ без ошибки") : Problem;
}

// Two bytes per word, each placed by PutWord at word index k.
std::vector<std::uint8_t> WireBytes(std::span<const std::uint16_t> words) {
    std::vector<std::uint8_t> bytes(2 * words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        modbus::PutWord(bytes, k, words[k]);
    }
    return bytes;
}

// Always four digits with the prefix: 0x5A01 stays "0x5A01", and 7 becomes "0x0007".
std::string Hex(std::uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(word));
    return text;
}

std::string OutcomeText(const RawAnswer& answer) {
    switch (answer.What) {
    case RawAnswer::Outcome::Answer:
        return "ответ";
    case RawAnswer::Outcome::NoAnswer:
        return "нет ответа";
    case RawAnswer::Outcome::Cut:
        return "ответ оборван паузой после байта " + std::to_string(answer.SilenceAfter);
    case RawAnswer::Outcome::Late:
        return "ответ не завершён к сроку";
    case RawAnswer::Outcome::Damaged:
        return "искажённый ответ (" + answer.Detail + ")";
    case RawAnswer::Outcome::WrongAnswer:
        return "чужой ответ (" + answer.Detail + ")";
    // Other leaves the switch, so its text says the request was not sent and carries Detail.
    case RawAnswer::Outcome::Other:
        break;
    }
    return "запрос не отправлен (" + answer.Detail + ")";
}

// When the sizes differ, only the counts are reported. Otherwise the first mismatch is named by
// firstWord+k and the rest are counted. With firstWord 100 and mismatches at k=2 and k=5 the
// result is "w102: …, прочитано … (и ещё слов: 1)". The result is empty when every word matches.
std::string FirstDifference(std::span<const std::uint16_t> expected,
                            std::span<const std::uint16_t> read, std::uint16_t firstWord) {
    if (expected.size() != read.size()) {
        return "прочитано слов: " + std::to_string(read.size()) + " вместо " +
               std::to_string(expected.size());
    }
    std::string first;
    int more = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (expected[k] == read[k]) {
            continue;
        }
        if (first.empty()) {
            first = "w" + std::to_string(firstWord + k) + ": ожидалось " + Hex(expected[k]) +
                    ", прочитано " + Hex(read[k]);
        } else {
            ++more;
        }
    }
    if (more > 0) {
        first += " (и ещё слов: " + std::to_string(more) + ")";
    }
    return first;
}

// At most two exchanges, and the second answer is returned even if it also failed.
RawAnswer Wire::Ask(std::uint8_t unit, std::span<const std::uint8_t> request,
                    std::size_t answerPdu) {
    RawAnswer answer = line_.Exchange(unit, request, answerPdu);
    if (Retried(answer.What)) {
        answer = line_.Exchange(unit, request, answerPdu);
    }
    return answer;
}

// unit overrides the Wire's own unit for this request only.
Reply Wire::Read(std::uint16_t first, std::uint16_t count, std::optional<std::uint8_t> unit) {
    const auto request = pdu::ReadRequest(first, count);
    Reply reply = Judge(
        Ask(unit.value_or(unit_), request, pdu::ReadAnswerLength(count)),
        modbus::kReadHoldingRegisters, [count](std::span<const std::uint8_t> a, std::string* why) {
            return pdu::ReadAnswerData(a, modbus::kReadHoldingRegisters, count, why).has_value();
        });
    if (reply.Ok) {
        // The first two bytes, function and byte count, are skipped; the shape check has already
        // confirmed that count words follow.
        const auto data = std::span<const std::uint8_t>(reply.Raw.Pdu).subspan(2);
        for (std::size_t k = 0; k < count; ++k) {
            reply.Words.push_back(modbus::WordAt(data, k));
        }
    }
    return reply;
}

Reply Wire::Write(std::uint16_t first, std::span<const std::uint16_t> words) {
    const auto request = pdu::WriteRequest(first, WireBytes(words));
    const auto count = std::uint16_t(words.size());
    // Success means the answer passed WriteAnswerOk for this first register and word count.
    return Judge(Ask(unit_, request, pdu::WriteAnswerLength()), modbus::kWriteMultipleRegisters,
                 [first, count](std::span<const std::uint8_t> a, std::string* why) {
                     return pdu::WriteAnswerOk(a, first, count, why);
                 });
}

Reply Wire::ReadWrite(std::uint16_t readFirst, std::uint16_t readCount, std::uint16_t writeFirst,
                      std::span<const std::uint16_t> words) {
    const auto request = pdu::ReadWriteRequest(readFirst, readCount, writeFirst, WireBytes(words));
    // The answer has the same length and shape as a plain read of readCount words, judged under
    // the read/write function code.
    Reply reply = Judge(
        Ask(unit_, request, pdu::ReadAnswerLength(readCount)), modbus::kReadWriteMultipleRegisters,
        [readCount](std::span<const std::uint8_t> a, std::string* why) {
            return pdu::ReadAnswerData(a, modbus::kReadWriteMultipleRegisters, readCount, why)
                .has_value();
        });
    if (reply.Ok) {
        const auto data = std::span<const std::uint8_t>(reply.Raw.Pdu).subspan(2);
        for (std::size_t k = 0; k < readCount; ++k) {
            reply.Words.push_back(modbus::WordAt(data, k));
        }
    }
    return reply;
}

Reply Wire::Send(std::span<const std::uint8_t> request, std::size_t answerPdu) {
    // The function code is the request's first byte, or 0 for an empty request. The answer is only
    // checked to start with that same code.
    const std::uint8_t function = request.empty() ? 0 : request[0];
    return Judge(Ask(unit_, request, answerPdu), function,
                 [function](std::span<const std::uint8_t> a, std::string* why) {
                     if (a.empty() || a[0] != function) {
                         *why = "другая функция";
                         return false;
                     }
                     return true;
                 });
}

// One exchange with no repeat and no judging, so the caller sees the raw outcome, such as NoAnswer
// or Cut.
RawAnswer Wire::Once(std::span<const std::uint8_t> request, std::size_t answerPdu) {
    return line_.Exchange(unit_, request, answerPdu);
}

// Goes to the broadcast unit rather than unit_, and is sent once.
RawAnswer Wire::Broadcast(std::span<const std::uint8_t> request, std::size_t answerPdu) {
    return line_.Exchange(modbus::kBroadcast, request, answerPdu);
}

} // namespace kt41::conform
