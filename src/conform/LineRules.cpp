// The line: the controller's timing on a serial line, broadcasts, and unit 1.
#include "CheckContext.h"

#include "modbus/Pdu.h"
#include "modbus/Standard.h"

#include <cmath>

namespace kt41::conform {

namespace {

using namespace std::chrono;
namespace pdu = modbus::pdu;

// docs/protocol.md, "Timing": a controller begins its answer within 250 ms
// and ten characters after the request, pauses inside it for 50 ms and ten
// characters at most; the tool allows 30 ms of its own on top of each.
constexpr auto kReplyAllowance = milliseconds(250);
// The pause allowance, as the reply allowance above, gets ten characters at the line's speed added
// to it.
constexpr auto kPauseAllowance = milliseconds(50);
constexpr auto kHostMargin = milliseconds(30);
constexpr double kBitsPerCharacter = 10.0;
// Slave address and CRC around the PDU of an RTU frame.
constexpr std::size_t kRtuOverhead = 3;
// Requests sent one after the other for the timing rules.
constexpr int kTimedRequests = 5;

// Converts a count of ten-bit characters into time at the given speed: 10 characters at 9600 bit/s
// are 10 × 10 × 1e6 / 9600 ≈ 10417 µs.
microseconds Characters(std::uint32_t baud, double count) {
    return microseconds(std::llround(count * kBitsPerCharacter * 1e6 / double(baud)));
}

// Rounds to tenths of a millisecond with a decimal comma: 10417 µs becomes 104 tenths, "10,4 мс".
std::string Ms(microseconds t) {
    const long long tenths = (t.count() + 50) / 100;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " мс";
}

void CheckTimingRules(CheckContext& ctx) {
    const char* kSection = "Timing";
    const std::uint32_t baud = ctx.Line.Line().Baud();
    // At 9600 bit/s the longest delay is 250000 + 10417 = 260417 µs, and the longest pause is
    // 50000 + 10417 = 60417 µs.
    const microseconds longestDelay = kReplyAllowance + Characters(baud, 10);
    const microseconds longestPause = kPauseAllowance + Characters(baud, 10);
    const auto request = pdu::ReadRequest(kCurrent.First, kCurrent.Count);
    const std::size_t answerPdu = pdu::ReadAnswerLength(kCurrent.Count);
    // The whole RTU frame's sending time: the PDU plus address and CRC, each byte one character.
    const microseconds requestWire = Characters(baud, double(request.size() + kRtuOverhead));

    Finding delay;
    Finding pause;
    Finding ready;
    // Set after each request, so that a request going unanswered counts against the ready rule
    // only when the request before it was answered whole.
    bool previousWhole = false;
    for (int k = 1; k <= kTimedRequests; ++k) {
        const RawAnswer a = ctx.Line.Once(request, answerPdu);
        const std::string which = "запрос " + std::to_string(k) + ": ";
        if (a.FirstByte) {
            // From the request's last bit to the answer's first, that
            // character's own time aside.
            const microseconds taken = *a.FirstByte - requestWire - Characters(baud, 1);
            if (taken > longestDelay + kHostMargin) {
                delay.Fail(which + "ответ начался через " + Ms(taken) + " после запроса");
            }
        }
        // Damaged, WrongAnswer and Other outcomes fail no timing rule.
        switch (a.What) {
        case RawAnswer::Outcome::NoAnswer:
            delay.Fail(which + "нет ответа");
            if (previousWhole) {
                ready.Fail(which + "запрос, посланный через 3,5 символа после ответа, без ответа");
            }
            break;
        case RawAnswer::Outcome::Late:
            delay.Fail(which + "ответ не завершён к сроку");
            break;
        case RawAnswer::Outcome::Cut:
            pause.Fail(which + "пауза дольше " + Ms(longestPause + kHostMargin) + " после байта " +
                       std::to_string(a.SilenceAfter) + " оборвала ответ");
            break;
        default:
            break;
        }
        // Pauses are judged only on whole answers; a cut answer has already failed above.
        if (a.What == RawAnswer::Outcome::Answer) {
            // LongestSilence includes the next byte's own time, so one character is taken off.
            const microseconds quiet = a.LongestSilence - Characters(baud, 1);
            if (quiet > longestPause + kHostMargin) {
                pause.Fail(which + "пауза " + Ms(quiet) + " после байта " +
                           std::to_string(a.SilenceAfter));
            }
        }
        previousWhole = a.What == RawAnswer::Outcome::Answer;
    }
    // Each finding gathers all five requests and is judged once.
    ctx.Judge(kSection,
              "ответ начинается не позже 250 мс и 10 символов после запроса (" + Ms(longestDelay) +
                  ", и 30 мс запаса программы)",
              delay);
    ctx.Judge(kSection,
              "пауза внутри ответа не длиннее 50 мс и 10 символов (" + Ms(longestPause) +
                  ", и 30 мс запаса программы)",
              pause);
    ctx.Judge("Transaction sequences", "запрос через 3,5 символа тишины после ответа принимается",
              ready);
}

} // namespace

void CheckTiming(CheckContext& ctx) {
    // Over a gateway the serial timing cannot be seen, so all three rules are skipped.
    if (ctx.Gateway()) {
        for (const auto& [section, rule] :
             {std::pair{"Timing", "ответ начинается не позже 250 мс и 10 символов после запроса"},
              std::pair{"Timing", "пауза внутри ответа не длиннее 50 мс и 10 символов"},
              std::pair{"Transaction sequences",
                        "запрос через 3,5 символа тишины после ответа принимается"}}) {
            ctx.Skip(section, rule, "шлюз");
        }
        return;
    }
    CheckTimingRules(ctx);
}

void CheckBroadcastsAndUnitOne(CheckContext& ctx) {
    const char* kSection = "Access rules and exceptions";
    // Any outcome other than NoAnswer, a damaged frame too, counts as an answer to address 0.
    const auto silent = [](const RawAnswer& a, const std::string& what) {
        return a.What == RawAnswer::Outcome::NoAnswer ? std::string() : what + ": ответ на адрес 0";
    };

    Finding write;
    // Two distinct words are broadcast and then read back by the unit's own address to prove the
    // write took effect.
    const std::vector<std::uint16_t> words{0xB0B1, 0xB2B3};
    write.FailIf(silent(
        ctx.Line.Broadcast(pdu::WriteRequest(0x0020, WireBytes(words)), pdu::WriteAnswerLength()),
        "запись"));
    const Reply written = ctx.Line.Read(0x0020, 2);
    if (!written.Ok) {
        write.Fail("чтение 0x0020: " + written.Seen());
    } else {
        write.FailIf(FirstDifference(words, written.Words, 0x20));
    }
    ctx.Judge(kSection, "широковещательная запись (адрес 0) выполняется без ответа", write);

    Finding others;
    const std::vector<std::uint16_t> held{0x1111};
    // A known value is set first, so that a broadcast function 23 writing 0xCAFE would show in the
    // read below.
    const Reply set = ctx.Line.Write(0x0022, held);
    if (!set.Ok) {
        others.Fail("запись 0x0022: " + set.Seen());
    }
    others.FailIf(
        silent(ctx.Line.Broadcast(pdu::ReadRequest(kIdentity.First, 4), pdu::ReadAnswerLength(4)),
               "чтение"));
    const std::vector<std::uint16_t> cafe{0xCAFE};
    others.FailIf(
        silent(ctx.Line.Broadcast(pdu::ReadWriteRequest(0x0022, 1, 0x0022, WireBytes(cafe)),
                                  pdu::ReadAnswerLength(1)),
               "функция 23"));
    const Reply kept = ctx.Line.Read(0x0022, 1);
    // A failed read here fails nothing; only a changed value does.
    if (kept.Ok && kept.Words[0] != held[0]) {
        others.Fail("функция 23 на адрес 0 записала 0x0022: " + Hex(kept.Words[0]));
    }
    ctx.Judge(kSection, "широковещательные чтение и функция 23 (и её запись) не выполняются",
              others);

    Finding refused;
    // Writing zero to identity w1, the serial number, must be refused silently.
    const std::vector<std::uint16_t> zero{0};
    refused.FailIf(
        silent(ctx.Line.Broadcast(pdu::WriteRequest(kIdentity.First + 1, WireBytes(zero)),
                                  pdu::WriteAnswerLength()),
               "запись в паспорт"));
    const Reply identity = ctx.Line.Read(kIdentity.First + 1, 1);
    // Compared with the serial number read before the check.
    if (identity.Ok && identity.Words[0] != ctx.Before.SerialNumber()) {
        refused.Fail("широковещательная запись изменила паспорт: w1 = " + Hex(identity.Words[0]));
    }
    ctx.Judge(kSection, "отклонённая широковещательная запись ничего не меняет и без ответа",
              refused);

    // Unit 1 is the controller at address 1 and no other.
    Finding one;
    // Addressed to unit 1 explicitly; the reply is taken as this controller's when its w1 equals
    // the serial number read before the check.
    const Reply atOne = ctx.Line.Read(kIdentity.First, kIdentity.Count, std::uint8_t(1));
    const bool ours = atOne.Ok && atOne.Words[1] == ctx.Before.SerialNumber();
    // At address 1 the controller must answer there; at any other address it must not.
    if (ctx.Line.Unit() == 1 && !ours) {
        one.Fail("контроллер с адресом 1 на адрес 1: " + atOne.Seen());
    } else if (ctx.Line.Unit() != 1 && ours) {
        one.Fail("контроллер с адресом " + std::to_string(ctx.Line.Unit()) +
                 " отвечает и на адрес 1");
    }
    ctx.Judge("Address ranges", "на адрес 1 отвечает только контроллер с адресом 1", one);
}

} // namespace kt41::conform
