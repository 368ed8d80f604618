// Line speed: a written MBS_speed answered at the old speed, read back at
// once, and taken after 2 s of quiet; a change called off by the speed in
// force or by a code that names no speed. Only with --speed-change, and only
// on a serial line: the change moves the line under every device on it.
#include "CheckContext.h"

#include <thread>

namespace kt41::conform {

namespace {

constexpr const char* kSection = "Line speed";
constexpr const char* kChange =
    "новая скорость: запись отвечается на прежней, код читается сразу, переход после 2 с тишины";
constexpr const char* kCalledOff = "запись действующей скорости до перехода отменяет смену";
constexpr const char* kOtherCode =
    "код, отличный от 0 и 1, хранится, ничего не меняет и отменяет ожидающую смену";
// A code that names no speed.
constexpr std::uint16_t kNoSpeed = 7;

std::uint32_t BaudOf(std::uint16_t code) {
    return code == 1 ? 19200 : 9600;
}

class SpeedCheck {
public:
    explicit SpeedCheck(CheckContext& ctx)
        : ctx_(ctx), line_(ctx.Line.Line()), device_(ctx.Before.Words(kDevice)),
          oldBaud_(line_.Baud()), oldCode_(oldBaud_ == 19200 ? 1 : 0),
          newCode_(oldCode_ == 1 ? 0 : 1), newBaud_(BaudOf(newCode_)) {}

    // Writes the device parameters as they were, with `code` for the speed.
    bool WriteCode(Finding& f, std::uint16_t code) {
        std::vector<std::uint16_t> words = device_;
        words[0] = code;
        const Reply r = ctx_.Line.Write(kDevice.First, words);
        return r.Ok || f.Fail("запись кода скорости " + std::to_string(code) + ": " + r.Seen());
    }
    // The controller answers at `baud`.
    bool AnswersAt(std::uint32_t baud) {
        line_.Reopen(baud);
        return ctx_.Line.Read(kIdentity.First, 4).Ok;
    }
    void Quiet() { std::this_thread::sleep_for(ctx_.Options.SpeedChangeQuiet); }
    // Wherever the controller went: back at the speed it had, with its code.
    bool Recover() {
        if (AnswersAt(oldBaud_)) {
            return true;
        }
        if (!AnswersAt(newBaud_)) {
            line_.Reopen(oldBaud_);
            return false;
        }
        Finding ignored;
        WriteCode(ignored, oldCode_);
        Quiet();
        return AnswersAt(oldBaud_);
    }

    void Change() {
        Finding f;
        if (WriteCode(f, newCode_)) {
            const Reply code = ctx_.Line.Read(kDevice.First, 1);
            if (!code.Ok || code.Words[0] != newCode_) {
                f.Fail("код скорости сразу после записи: " +
                       (code.Ok ? std::to_string(code.Words[0]) : code.Seen()));
            }
            Quiet();
            if (!AnswersAt(newBaud_)) {
                f.Fail("после 2,5 с тишины нет ответа на " + std::to_string(newBaud_) + " бит/с");
            } else {
                line_.Reopen(oldBaud_);
                if (ctx_.Line.Once(ReadRequest(), 10).What == RawAnswer::Outcome::Answer) {
                    f.Fail("после перехода отвечает и на " + std::to_string(oldBaud_) + " бит/с");
                }
                // And back, at the new speed.
                line_.Reopen(newBaud_);
                if (WriteCode(f, oldCode_)) {
                    Quiet();
                    if (!AnswersAt(oldBaud_)) {
                        f.Fail("не вернулся на " + std::to_string(oldBaud_) + " бит/с");
                    }
                }
            }
        }
        Conclude(f, kChange);
    }

    void CalledOff() {
        Finding f;
        if (WriteCode(f, newCode_) && WriteCode(f, oldCode_)) {
            Quiet();
            if (!AnswersAt(oldBaud_)) {
                f.Fail("перешёл на " + std::to_string(newBaud_) + " бит/с, хотя смену отменили");
            }
        }
        Conclude(f, kCalledOff);
    }

    void OtherCode() {
        Finding f;
        if (WriteCode(f, newCode_) && WriteCode(f, kNoSpeed)) {
            const Reply code = ctx_.Line.Read(kDevice.First, 1);
            if (!code.Ok || code.Words[0] != kNoSpeed) {
                f.Fail("код " + std::to_string(kNoSpeed) + " читается как " +
                       (code.Ok ? std::to_string(code.Words[0]) : code.Seen()));
            }
            Quiet();
            if (!AnswersAt(oldBaud_)) {
                f.Fail("после кода " + std::to_string(kNoSpeed) + " перешёл на " +
                       std::to_string(newBaud_) + " бит/с");
            }
        }
        Conclude(f, kOtherCode);
    }

private:
    static std::vector<std::uint8_t> ReadRequest() {
        return {0x03, std::uint8_t(kIdentity.First >> 8), std::uint8_t(kIdentity.First), 0x00,
                0x04};
    }
    // The verdict, after the controller is brought back to its speed.
    void Conclude(Finding& f, const char* rule) {
        if (!Recover()) {
            f.Fail("контроллер не отвечает ни на " + std::to_string(oldBaud_) + ", ни на " +
                   std::to_string(newBaud_) + " бит/с");
        }
        ctx_.Judge(kSection, rule, f);
    }

    CheckContext& ctx_;
    RawLine& line_;
    const std::vector<std::uint16_t>& device_;
    std::uint32_t oldBaud_;
    std::uint16_t oldCode_;
    std::uint16_t newCode_;
    std::uint32_t newBaud_;
};

} // namespace

void CheckLineSpeed(CheckContext& ctx) {
    const char* why = ctx.Gateway() ? "шлюз" : !ctx.Options.SpeedChange ? "без --speed-change" : "";
    if (*why != '\0') {
        for (const char* rule : {kChange, kCalledOff, kOtherCode}) {
            ctx.Skip(kSection, rule, why);
        }
        return;
    }
    SpeedCheck check(ctx);
    check.Change();
    check.CalledOff();
    check.OtherCode();
}

} // namespace kt41::conform
