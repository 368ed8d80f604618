// Manual control: the manual state's modes, pump switches and analog
// outputs, the valve drive command with its hold times, and leaving manual
// mode. The check leaves every contour in automatic mode.
#include "CheckContext.h"

#include "modbus/Standard.h"

#include <algorithm>
#include <thread>

namespace kt41::conform {

namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::uint16_t>;

constexpr const char* kManualSection = "Manual state";
constexpr const char* kValveSection = "Valve drive command";

// The manual state's words: w0 the modes, w1..w4 pumps, w5..w6 outputs,
// w8..w11 the drives in force.
constexpr std::uint16_t kModes = kManual.First;
constexpr std::uint16_t kPumps = kManual.First + 1;
constexpr std::uint16_t kOutputs = kManual.First + 5;
constexpr std::uint16_t kDrives = kManual.First + 8;

// How long after a command's hold time its drive must have stopped: the
// quarter second the page allows a drive on top of its hold time, and the
// time for a request and its answer.
constexpr auto kStopSlack = 250ms + 400ms;
// The hold time of the commands whose end is awaited: long enough for a few
// requests on a slow line, short enough not to keep the check waiting.
constexpr auto kShortestHold = 1000ms;
constexpr auto kLongestHold = 5000ms;
constexpr int kRoundTripsPerHold = 6;

std::string Seconds(std::chrono::milliseconds t) {
    const auto tenths = (t.count() + 50) / 100;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " с";
}

// A valve drive command: hold time, then the commands of contours 1..4.
Words Command(std::uint16_t holdMs, std::uint16_t c1, std::uint16_t c2 = 0, std::uint16_t c3 = 0,
              std::uint16_t c4 = 0) {
    return {holdMs, c1, c2, c3, c4, 0, 0, 0, 0, 0};
}

class ManualCheck {
public:
    explicit ManualCheck(CheckContext& ctx) : ctx_(ctx) {}

    // Writes and says what went wrong, if anything, in the finding.
    bool Write(Finding& f, std::uint16_t first, const Words& words, const std::string& what) {
        const Reply r = ctx_.Line.Write(first, words);
        return r.Ok || f.Fail(what + ": " + r.Seen());
    }
    // The words of registers first.., or nothing with the finding failed.
    std::optional<Words> Read(Finding& f, std::uint16_t first, std::uint16_t count) {
        const Reply r = ctx_.Line.Read(first, count);
        if (!r.Ok) {
            f.Fail("чтение " + Hex(first) + ": " + r.Seen());
            return std::nullopt;
        }
        return r.Words;
    }
    // The registers hold `expected`; what was seen otherwise, after `when`.
    void Expect(Finding& f, std::uint16_t first, const Words& expected, const std::string& when) {
        if (const auto words = Read(f, first, std::uint16_t(expected.size()))) {
            const std::string diff =
                FirstDifference(expected, *words, std::uint16_t(first - kManual.First));
            if (!diff.empty()) {
                f.Fail(when + ": " + diff);
            }
        }
    }
    // The drives in force (w8..w11) are `expected`.
    void Drives(Finding& f, const Words& expected, const std::string& when) {
        Expect(f, kDrives, expected, when);
    }
    void ManualModes(std::uint16_t bits) {
        Finding ignored;
        Write(ignored, kModes, {bits}, "режимы");
    }

    void Modes() {
        Finding f;
        for (const std::uint16_t bits : {std::uint16_t(0b0101), std::uint16_t(0b1010)}) {
            const auto start = std::chrono::steady_clock::now();
            if (!Write(f, kModes, {bits}, "режимы " + Hex(bits))) {
                break;
            }
            Expect(f, kModes, {bits}, "режимы " + Hex(bits));
            roundTrip_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                (std::chrono::steady_clock::now() - start) / 2);
            if (const auto current = Read(f, kCurrent.First + 3, 1)) {
                const std::uint16_t events = std::uint16_t(((*current)[0] >> 1) & 0x0F);
                if (events != bits) {
                    f.Fail("режимы " + Hex(bits) +
                           ": события ручного режима w3 = " + Hex((*current)[0]));
                }
            }
        }
        ctx_.Judge(kManualSection,
                   "режимы контуров (w0) читаются обратно и видны как события «ручной режим»", f);
    }

    void PumpsAndOutputs() {
        Finding pumps;
        for (const Words& w : {Words{1, 0, 0, 1}, Words{0, 1, 1, 0}}) {
            if (Write(pumps, kPumps, w, "насосы")) {
                Expect(pumps, kPumps, w, "насосы");
            }
        }
        ctx_.Judge(kManualSection, "переключатели насосов (w1..w4) читаются обратно", pumps);
        Finding outputs;
        for (const Words& w : {Words{40, 200}, Words{123, 77}}) {
            if (Write(outputs, kOutputs, w, "выходы")) {
                Expect(outputs, kOutputs, w, "выходы");
            }
        }
        ctx_.Judge(kManualSection, "аналоговые выходы (w5..w6) 40..200 читаются обратно", outputs);

        Finding refused;
        const struct {
            std::uint16_t First;
            Words Value;
            const char* What;
        } rows[] = {
            {kModes, {0x0010}, "бит режима без контура"},
            {kPumps, {2, 0, 0, 0}, "насос с кодом 2"},
            {kOutputs, {39, 100}, "выход 3,9 мА"},
            {kOutputs, {100, 201}, "выход 20,1 мА"},
        };
        for (const auto& row : rows) {
            refused.FailIf(ExpectException(ctx_.Line.Write(row.First, row.Value),
                                           modbus::kIllegalDataValue, row.What));
        }
        Expect(refused, kModes, {0b1010, 0, 1, 1, 0, 123, 77}, "после отказов");
        ctx_.Judge(kManualSection,
                   "режим без контура, код насоса больше 1, выход вне 40..200: исключение 03, "
                   "ничего не меняется",
                   refused);
    }

    void Valves() {
        ManualModes(0b0011); // contours 1 and 2 by hand
        // A command starts a drive for its hold time; a contour's 0 leaves it
        // alone.
        const auto holdTime =
            std::clamp(kRoundTripsPerHold * roundTrip_, std::chrono::milliseconds(kShortestHold),
                       std::chrono::milliseconds(kLongestHold));
        const auto holdMs = std::uint16_t(holdTime.count());
        Finding start;
        Finding hold;
        const auto first = std::chrono::steady_clock::now();
        Write(start, kValve.First, Command(holdMs, 1), "открыть контур 1");
        Drives(start, {1, 0, 0, 0}, "после «открыть контур 1»");
        const auto second = std::chrono::steady_clock::now();
        Write(start, kValve.First, Command(holdMs, 0, 2), "закрыть контур 2");
        Drives(start, {1, 2, 0, 0}, "после «закрыть контур 2»");
        ctx_.Judge(kValveSection, "команда 1 открывает, 2 закрывает, 0 не трогает контур", start);
        std::this_thread::sleep_until(first + holdTime / 2);
        Drives(hold, {1, 2, 0, 0},
               "через " + Seconds(holdTime / 2) + " при удержании " + Seconds(holdTime));
        std::this_thread::sleep_until(second + holdTime + kStopSlack);
        Drives(hold, {0, 0, 0, 0},
               "через " + Seconds(holdTime + kStopSlack) + " после команды с удержанием " +
                   Seconds(holdTime));
        ctx_.Judge(kValveSection,
                   "привод работает время удержания (и четверть секунды) и останавливается", hold);

        Finding stop;
        Write(stop, kValve.First, Command(5000, 1, 2), "открыть 1, закрыть 2");
        Write(stop, kValve.First, Command(1000, 0, 0), "стоп");
        Drives(stop, {0, 0, 0, 0}, "после блока без команд");
        ctx_.Judge(kValveSection, "блок без команд останавливает все приводы", stop);

        Finding zero;
        Write(zero, kValve.First, Command(5000, 1), "открыть контур 1");
        Write(zero, kValve.First, Command(0, 1), "удержание 0");
        Drives(zero, {0, 0, 0, 0}, "после команды с удержанием 0");
        ctx_.Judge(kValveSection, "время удержания 0 останавливает названные приводы", zero);

        Finding codes;
        Write(codes, kValve.First, Command(5000, 1), "открыть контур 1");
        Write(codes, kValve.First, Command(5000, 3, 0, 0, 7), "коды 3 и 7");
        Drives(codes, {1, 0, 0, 0}, "после кодов 3 и 7");
        Expect(codes, kValve.First, Command(5000, 3, 0, 0, 7), "команда, прочитанная обратно");
        ctx_.Judge(kValveSection,
                   "коды 3 и больше не трогают контур; команда читается, как принята", codes);

        Finding automatic;
        Write(automatic, kValve.First, Command(1000, 0, 0, 1, 2), "контуры 3 и 4");
        Drives(automatic, {1, 0, 0, 0}, "после команды контурам 3 и 4 в автомате");
        Expect(automatic, kValve.First, Command(1000, 0, 0, 1, 2), "команда, прочитанная обратно");
        ctx_.Judge(kValveSection, "контур не в ручном режиме команду не выполняет", automatic);

        Finding leave;
        Write(leave, kValve.First, Command(5000, 1, 1), "открыть контуры 1 и 2");
        Write(leave, kModes, {0b0010}, "контур 1 в автомат");
        Drives(leave, {0, 1, 0, 0}, "после выхода контура 1 из ручного режима");
        Write(leave, kModes, {0}, "все контуры в автомат");
        Drives(leave, {0, 0, 0, 0}, "после выхода всех контуров из ручного режима");
        if (const auto current = Read(leave, kCurrent.First + 3, 1);
            current && ((*current)[0] & 0x1E) != 0) {
            leave.Fail("события ручного режима остались: w3 = " + Hex((*current)[0]));
        }
        ctx_.Judge(kManualSection, "выход из ручного режима останавливает привод контура", leave);
    }

private:
    CheckContext& ctx_;
    std::chrono::milliseconds roundTrip_{0}; // a request and its answer
};

} // namespace

void CheckManualControl(CheckContext& ctx) {
    ManualCheck check(ctx);
    check.Modes();
    check.PumpsAndOutputs();
    check.Valves();
    // Whatever happened above, no contour stays in manual mode.
    check.ManualModes(0);
    const Words stop(kValve.Count, 0);
    ctx.Line.Write(kValve.First, stop);
}

} // namespace kt41::conform
