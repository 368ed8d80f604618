// The words of each block: the read-only blocks as the page lays them out,
// and every writable word written with a known value and read back.
#include "CheckContext.h"
#include "TestVectors.h"

#include <algorithm>

namespace kt41::conform {

namespace {

// The block's name, followed by its first address in hex in parentheses.
std::string BlockTitle(const BlockSpan& block) {
    return std::string(block.Name) + " (" + Hex(block.First) + ")";
}

// The configuration-changed event: current data w3, bit 0.
constexpr std::uint16_t kConfigurationChanged = 1u << 0;
// Current data: the sensor word and the pump hours.
constexpr std::size_t kSensorWord = 16;
constexpr std::size_t kFirstPumpHours = 17;
// Device parameters: the pump-hour counters w5..w8.
constexpr std::size_t kFirstCounter = 5;

} // namespace

// Identity words come from the snapshot and are not read again. Current data and the converter
// codes are read live.
void CheckReadOnlyBlocks(CheckContext& ctx) {
    Finding identity;
    const auto& id = ctx.Before.Words(kIdentity);
    // The search starts at w4, so only the first non-zero word of w4..w22 is reported, by its
    // index. The month is the low byte of w3: 0x0D (13) fails, 0x0C (12) passes.
    if (const auto used = std::find_if(id.begin() + 4, id.end(), [](auto w) { return w != 0; });
        used != id.end()) {
        identity.Fail("w" + std::to_string(used - id.begin()) + " = " + Hex(*used));
    }
    const unsigned month = id[3] & 0xFF;
    if (month < 1 || month > 12) {
        identity.Fail("w3: месяц изготовления " + std::to_string(month));
    }
    ctx.Judge("Identity", "паспорт: 23 слова, месяц изготовления 1..12, w4..w22 равны 0", identity);

    Finding current;
    const Reply data = ctx.Line.Read(kCurrent.First, kCurrent.Count);
    if (!data.Ok) {
        current.Fail(data.Seen());
    } else if ((data.Words[kSensorWord] & 0xFC00) != 0) {
        current.Fail("w16: биты 10..15 = " + Hex(data.Words[kSensorWord]));
    }
    ctx.Judge("Current data", "текущие данные: 21 слово, биты 10..15 слова датчиков равны 0",
              current);

    Finding adc;
    // The converter codes are read twice, and each failed read is recorded.
    for (int k = 0; k < 2; ++k) {
        const Reply codes = ctx.Line.Read(kAdc.First, kAdc.Count);
        if (!codes.Ok) {
            adc.Fail(codes.Seen());
        }
    }
    ctx.Judge("Converter codes", "коды АЦП: 2 слова, читаются раз за разом", adc);
}

// The whole block is first written with the vector words and read back. Then one register is
// rewritten alone, and its neighbours 0x0040, 0x0041, 0x0043 and 0x0044 must still hold the words
// from the whole-block write.
void CheckGeneralRegisters(CheckContext& ctx) {
    Finding f;
    const std::vector<std::uint16_t> words = GeneralRegisterWords();
    std::string seen = WriteBlock(ctx.Line, kGeneral, words);
    if (!seen.empty()) {
        f.Fail(seen);
    } else if (const auto back = ReadBlock(ctx.Line, kGeneral, &seen); !back) {
        f.Fail(seen);
    } else {
        f.FailIf(FirstDifference(words, *back));
    }
    // Any run, one register included.
    const std::vector<std::uint16_t> one{0x0042};
    const Reply single = ctx.Line.Write(0x0042, one);
    const Reply run = ctx.Line.Read(0x0040, 5);
    if (!single.Ok || !run.Ok) {
        // Picks the reply that failed, reporting the write's failure when both failed.
        f.Fail("регистр 0x0042: " + (single.Ok ? run : single).Seen());
    } else {
        f.FailIf(FirstDifference(
            std::vector<std::uint16_t>{words[0x40], words[0x41], 0x0042, words[0x43], words[0x44]},
            run.Words, 0x40));
    }
    ctx.Judge("General-purpose registers", "любая цепочка регистров хранит записанное", f);
}

// Each configuration vector is written as a whole block, read back and judged on its own.
// Afterwards current data must show the configuration-changed bit, and the pump-hour counters that
// were written.
void CheckConfigurationWords(CheckContext& ctx) {
    std::vector<std::uint16_t> counters;
    for (const BlockVector& v : ConfigurationVectors()) {
        std::vector<std::uint16_t> words = v.Words;
        if (v.Block.First == kDevice.First) {
            // The line keeps its speed: the code in force goes back as it is.
            words[0] = ctx.Before.SpeedCode();
            // The counters are copied after the speed code is put back, so they are the words
            // actually written, w5..w8.
            counters.assign(words.begin() + kFirstCounter, words.begin() + kFirstCounter + 4);
        }
        Finding f;
        const Reply written = ctx.Line.Write(v.Block.First, words);
        if (!written.Ok) {
            f.Fail("запись: " + written.Seen());
        } else {
            const Reply back = ctx.Line.Read(v.Block.First, v.Block.Count);
            if (!back.Ok) {
                f.Fail("чтение: " + back.Seen());
            } else {
                f.FailIf(FirstDifference(words, back.Words));
            }
        }
        ctx.Judge(std::string(v.Section),
                  BlockTitle(v.Block) + ": каждое слово читается таким, каким записано", f);
    }

    Finding changed;
    Finding hours;
    const Reply data = ctx.Line.Read(kCurrent.First, kCurrent.Count);
    if (!data.Ok) {
        changed.Fail(data.Seen());
        hours.Fail(data.Seen());
    } else {
        if ((data.Words[3] & kConfigurationChanged) == 0) {
            changed.Fail("w3 = " + Hex(data.Words[3]) + ": бит 0 не установлен");
        }
        // counters stays empty when no vector is the device block, and then this compares zero
        // words.
        hours.FailIf(FirstDifference(
            counters, std::span(data.Words).subspan(kFirstPumpHours, counters.size()),
            std::uint16_t(kFirstPumpHours)));
    }
    ctx.Judge("Current data", "событие «изменена конфигурация» после записи блоков настройки",
              changed);
    ctx.Judge("Device parameters",
              "записанные счётчики часов насосов (w5..w8) видны в текущих данных (w17..w20)",
              hours);
}

} // namespace kt41::conform
