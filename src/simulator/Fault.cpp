/*
 * Maps each fault kind to its option name and back, and turns the text of a --fault option into a
 * Fault rule. The kNames table is the one source for both lookups and for the order AllFaultKinds
 * returns. ParseFault splits the text at commas and takes the kind from the first part. It then
 * applies each KEY=VALUE part, through ParseMilliseconds for pause and ParseNumber for every other
 * key. It stops at the first bad part with a reason in Russian, and keys it does not meet keep the
 * defaults of Fault's member initializers.
 */
#include "Fault.h"

#include <array>
#include <charconv>
#include <utility>

namespace kt41::sim {

namespace {

// The 16 entries follow the enum's declaration order, which AllFaultKinds passes on. A kind left
// out here would be named "?" and could not be parsed.
constexpr std::array<std::pair<FaultKind, std::string_view>, 16> kNames{{
    {FaultKind::NoAnswer, "no-answer"},
    {FaultKind::BadCrc, "bad-crc"},
    {FaultKind::Truncated, "truncated"},
    {FaultKind::Exception, "exception"},
    {FaultKind::LateReply, "late-reply"},
    {FaultKind::WrongUnit, "wrong-unit"},
    {FaultKind::WrongLength, "wrong-length"},
    {FaultKind::Drip, "drip"},
    {FaultKind::AnswerTwice, "answer-twice"},
    {FaultKind::SwappedBytes, "swapped-bytes"},
    {FaultKind::BitLost, "bit-lost"},
    {FaultKind::ValveRunsOn, "valve-runs-on"},
    {FaultKind::Pause, "pause"},
    {FaultKind::Noise, "noise"},
    {FaultKind::RepeatPrevious, "repeat-previous"},
    {FaultKind::NextId, "next-id"},
}};

// A decimal number, or a hexadecimal one after "0x".
std::optional<long> ParseNumber(std::string_view text) {
    int base = 10;
    // The size test needs at least one digit after the prefix: "0x1F" reads as 31, while a bare
    // "0x" stays decimal and fails on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end test rejects trailing characters, so "12a" fails instead of giving 12.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Milliseconds with an optional decimal fraction ("60.4"), as microseconds.
std::optional<std::chrono::microseconds> ParseMilliseconds(std::string_view text) {
    const auto point = text.find('.');
    const auto whole = ParseNumber(text.substr(0, point));
    // Milliseconds are decimal only; a "0x" prefix, which ParseNumber would accept, is refused
    // here.
    if (!whole || text.substr(0, 2) == "0x") {
        return std::nullopt;
    }
    long micro = 0;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        // The fraction has one to three digits only, so the result never goes finer than one
        // microsecond.
        if (fraction.empty() || fraction.size() > 3 ||
            fraction.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        micro = *ParseNumber(fraction);
        // Pads to three digits: "60.4" gives 4 and then 400, so the result is 60400 us; "60.04"
        // gives 40.
        for (std::size_t k = fraction.size(); k < 3; ++k) {
            micro *= 10;
        }
    }
    return std::chrono::microseconds(*whole * 1000 + micro);
}

} // namespace

std::string_view FaultKindName(FaultKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return name;
        }
    }
    // Returned for a value that is not in the table.
    return "?";
}

std::optional<FaultKind> FaultKindFromName(std::string_view name) {
    for (const auto& [k, n] : kNames) {
        if (n == name) {
            return k;
        }
    }
    return std::nullopt;
}

const std::vector<FaultKind>& AllFaultKinds() {
    // Built once, on the first call, and returned by reference after that.
    static const std::vector<FaultKind> kinds = [] {
        std::vector<FaultKind> all;
        for (const auto& entry : kNames) {
            all.push_back(entry.first);
        }
        return all;
    }();
    return kinds;
}

bool TcpOnly(FaultKind kind) {
    return kind == FaultKind::RepeatPrevious || kind == FaultKind::NextId;
}

bool FramedByServer(FaultKind kind) {
    // The seven kinds not listed here (NoAnswer, Exception, LateReply, WrongLength, SwappedBytes,
    // BitLost, ValveRunsOn) return false.
    switch (kind) {
    case FaultKind::BadCrc:
    case FaultKind::Truncated:
    case FaultKind::WrongUnit:
    case FaultKind::Drip:
    case FaultKind::AnswerTwice:
    case FaultKind::Pause:
    case FaultKind::Noise:
    case FaultKind::RepeatPrevious:
    case FaultKind::NextId:
        return true;
    default:
        return false;
    }
}

std::optional<Fault> ParseFault(std::string_view text, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<Fault> {
        // The reason is stored only when the caller passed somewhere to put it.
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    Fault fault;
    const auto kind = FaultKindFromName(parts[0]);
    if (!kind) {
        return fail("неизвестный вид неисправности \"" + std::string(parts[0]) + "\"");
    }
    fault.Kind = *kind;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string part(parts[i]);
        const auto eq = parts[i].find('=');
        if (eq == std::string_view::npos) {
            return fail("ожидалось ИМЯ=ЗНАЧЕНИЕ, а не \"" + part + "\"");
        }
        const std::string_view key = parts[i].substr(0, eq);
        const std::string_view value = parts[i].substr(eq + 1);
        if (key == "pause") {
            if (value == "max") {
                // pause=max clears the optional, which stands for the longest pause the line
                // allows.
                fault.Pause.reset();
                continue;
            }
            const auto pause = ParseMilliseconds(value);
            if (!pause) {
                return fail("неверное время в \"" + part + "\"");
            }
            fault.Pause = *pause;
            continue;
        }
        const auto number = ParseNumber(value);
        // Negative values are refused for every key except pause.
        if (!number || *number < 0) {
            return fail("неверное число в \"" + part + "\"");
        }
        // A known key whose value is out of its range falls through to the last else, with the
        // same message as an unknown key. For example fc=0 and bit=16 both fail there.
        if (key == "fc" && *number >= 1 && *number <= 127) {
            fault.Requests.FunctionCode = std::uint8_t(*number);
        } else if (key == "first" && *number <= 0xFFFF) {
            fault.Requests.First = std::uint16_t(*number);
        } else if (key == "quantity" && *number >= 1 && *number <= 0xFFFF) {
            fault.Requests.Count = std::uint16_t(*number);
        } else if (key == "skip") {
            fault.Skip = int(*number);
        } else if (key == "count") {
            fault.Count = int(*number);
        } else if (key == "code" && *number <= 255) {
            fault.ExceptionCode = std::uint8_t(*number);
        } else if (key == "delay") {
            // delay and gap take whole milliseconds only; only pause takes a fraction.
            fault.Delay = std::chrono::milliseconds(*number);
        } else if (key == "gap") {
            fault.Gap = std::chrono::milliseconds(*number);
        } else if (key == "word" && *number <= 0xFFFF) {
            fault.Word = std::uint16_t(*number);
        } else if (key == "bit" && *number <= 15) {
            fault.Bit = std::uint8_t(*number);
        } else if (key == "after" && *number >= 1 && *number <= 0xFFFF) {
            fault.After = std::size_t(*number);
        } else if (key == "bytes" && *number >= 1 && *number <= 1000000) {
            fault.NoiseBytes = std::size_t(*number);
        } else {
            return fail("неизвестная или недопустимая настройка \"" + part + "\"");
        }
    }
    // A key given twice keeps its last value.
    return fault;
}

} // namespace kt41::sim
