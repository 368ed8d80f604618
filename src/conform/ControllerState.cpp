/*
 * Takes a snapshot of the controller's registers before the check and writes it back afterwards.
 * Take reads the general block, each configuration vector's block, the identity, the manual state
 * and the clock into words_, keyed by each block's first register, and notes the steady time of
 * the clock read. Words looks a block up and throws if Take never stored it. Restore writes the
 * kept blocks back and compares what it reads again, rewrites the manual state with every mode bit
 * cleared, and sets the clock to the time read, advanced by the steady time since. ReadBlock and
 * WriteBlock split a block into runs no longer than the protocol allows per request.
 */
#include "ControllerState.h"

#include "TestVectors.h"

#include "modbus/Standard.h"

#include <algorithm>
#include <stdexcept>

namespace kt41::conform {

namespace {

// The blocks read before the check and written back after it, in the order
// they go back; the identity is only read.
std::vector<BlockSpan> KeptBlocks() {
    // The general block comes first, so Restore writes it back before the configuration blocks.
    std::vector<BlockSpan> blocks{kGeneral};
    for (const BlockVector& v : ConfigurationVectors()) {
        blocks.push_back(v.Block);
    }
    return blocks;
}

// How far the clock read back may be from the time written: the seconds that
// pass between the write and the read.
constexpr auto kClockSlack = std::chrono::seconds(3);

} // namespace

std::optional<std::vector<std::uint16_t>> ReadBlock(Wire& wire, const BlockSpan& block,
                                                    std::string* seen) {
    std::vector<std::uint16_t> words;
    for (std::uint16_t done = 0; done < block.Count;) {
        // Each run is the rest of the block or the read limit, whichever is smaller; a block of
        // 300 words with a limit of 125 goes as 125, 125 and 50.
        const auto n = std::uint16_t(std::min<int>(block.Count - done, modbus::kMaxReadRegisters));
        const Reply reply = wire.Read(std::uint16_t(block.First + done), n);
        // One failed run abandons the whole block, and the words already read are dropped; seen
        // must point to a string.
        if (!reply.Ok) {
            *seen = std::string(block.Name) + ": " + reply.Seen();
            return std::nullopt;
        }
        words.insert(words.end(), reply.Words.begin(), reply.Words.end());
        done = std::uint16_t(done + n);
    }
    return words;
}

std::string WriteBlock(Wire& wire, const BlockSpan& block, std::span<const std::uint16_t> words) {
    // Empty words send no request and return an empty string, which callers take as success.
    for (std::size_t done = 0; done < words.size();) {
        const std::size_t n =
            std::min<std::size_t>(words.size() - done, modbus::kMaxWriteRegisters);
        const Reply reply = wire.Write(std::uint16_t(block.First + done), words.subspan(done, n));
        if (!reply.Ok) {
            return std::string(block.Name) + ": " + reply.Seen();
        }
        done += n;
    }
    return {};
}

// Stops at the first block that fails, so only the blocks read before it stay stored.
std::optional<std::string> ControllerState::Take(Wire& wire) {
    std::vector<BlockSpan> blocks = KeptBlocks();
    blocks.push_back(kIdentity);
    blocks.push_back(kManual);
    blocks.push_back(kClock);
    for (const BlockSpan& block : blocks) {
        std::string seen;
        auto words = ReadBlock(wire, block, &seen);
        if (!words) {
            return seen;
        }
        // The steady time is taken right after the clock's read, so ClockAt can advance the time
        // read by exactly what has passed since.
        if (block.First == kClock.First) {
            clockRead_ = Steady::now();
        }
        // Keyed by first register, so a second Take replaces the earlier words.
        words_[block.First] = std::move(*words);
    }
    return std::nullopt;
}

const std::vector<std::uint16_t>& ControllerState::Words(const BlockSpan& block) const {
    const auto it = words_.find(block.First);
    if (it == words_.end()) {
        throw std::logic_error("block not read before the check");
    }
    return it->second;
}

std::optional<WallTime> ControllerState::ClockAt(Steady::time_point at) const {
    // The elapsed time is cut to whole seconds: 2.9 s after the read adds 2 s.
    const auto read = ClockTime(Words(kClock));
    if (!read) {
        return std::nullopt;
    }
    return *read + std::chrono::duration_cast<std::chrono::seconds>(at - clockRead_);
}

std::vector<std::string> ControllerState::Restore(Wire& wire) const {
    std::vector<std::string> failed;
    const auto note = [&failed](std::string what) {
        if (!what.empty()) {
            failed.push_back(std::move(what));
        }
    };
    // The identity is only read; the manual state and the clock are written separately below.
    for (const BlockSpan& block : KeptBlocks()) {
        const auto& words = Words(block);
        std::string seen = WriteBlock(wire, block, words);
        if (seen.empty()) {
            // When the read back fails, seen now holds that failure instead.
            const auto back = ReadBlock(wire, block, &seen);
            if (back && *back != words) {
                seen = std::string(block.Name) + ": " + FirstDifference(words, *back);
            }
        }
        note(seen);
    }

    // The manual state as it was, but never in manual mode: the pumps and
    // outputs first, then the modes off.
    const auto& manual = Words(kManual);
    // The copy holds the first kManualWritable words; the rest of the manual state is not written.
    std::vector<std::uint16_t> kept(manual.begin(), manual.begin() + kManualWritable);
    // The modes word is cleared in the copy as well, so the read back below expects automatic
    // mode.
    kept[0] = 0;
    const Reply settings = wire.Write(kManual.First + 1, std::span(kept).subspan(1));
    const std::uint16_t automatic[] = {0};
    const Reply modes = wire.Write(kManual.First, automatic);
    // When both writes failed, the settings failure is the one reported.
    if (!settings.Ok || !modes.Ok) {
        note(std::string(kManual.Name) + ": " + (settings.Ok ? modes : settings).Seen());
    } else {
        const Reply back = wire.Read(kManual.First, kManualWritable);
        if (!back.Ok) {
            note(std::string(kManual.Name) + ": " + back.Seen());
        } else {
            note(back.Words == kept
                     ? std::string()
                     : std::string(kManual.Name) + ": " + FirstDifference(kept, back.Words));
        }
    }

    // The clock at the time it would show now.
    if (const auto now = ClockAt(Steady::now())) {
        // Reached only when the clock read gave a valid time; otherwise the clock is left as it is
        // and nothing is noted.
        const Reply set = wire.Write(kClock.First, ClockWords(*now));
        const Reply back = wire.Read(kClock.First, kClock.Count);
        // A failed read gives no time, which fails the range test below.
        const auto shown = back.Ok ? ClockTime(back.Words) : std::nullopt;
        if (!set.Ok) {
            note(std::string(kClock.Name) + ": " + set.Seen());
        } else if (!shown || *shown < *now || *shown > *now + kClockSlack) {
            note(std::string(kClock.Name) + ": " +
                 (back.Ok ? "показывают не то время" : back.Seen()));
        }
    }
    return failed;
}

} // namespace kt41::conform
