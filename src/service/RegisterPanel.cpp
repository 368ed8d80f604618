/*
 * Runs the panel's register reads and writes through one buffer and turns each into log lines.
 * Both narrow the count to 16 bits and check it with CountFits before any driver call. The driver
 * gets a span of exactly 2 × count bytes, and Dump shows the same span, clamped to the buffer.
 */
#include "RegisterPanel.h"

#include "catalogue/RegisterPanelTexts.h"

#include <algorithm>
#include <span>

namespace kt41::service {

RegisterPanel::RegisterPanel(driver::Kt41Driver& driver) : driver_(driver) {}

std::string RegisterPanel::Dump(std::uint16_t count) const {
    // The min keeps the dump of a refused count inside the buffer: a count of 40 asks for 80
    // bytes, and only the 60 there are shown.
    return catalogue::HexBytesText(
        std::span(buffer_).first(std::min(2 * std::size_t(count), buffer_.size())));
}

RegisterPanel::Outcome RegisterPanel::Read(std::uint16_t first, int countValue) {
    // The count is shown, and sent, as the unsigned 16-bit number it becomes.
    const auto count = std::uint16_t(countValue);
    Outcome outcome;
    // The && builds the span only for a count that fits, so first() is never asked for more than
    // 60 bytes.
    outcome.Ok =
        CountFits(count) && driver_.ReadRegisters(kUnit, kReadFunction, first, count,
                                                  std::span(buffer_).first(2 * std::size_t(count)));
    outcome.Lines.push_back(catalogue::RegistersReadText(first, count, outcome.Ok));
    outcome.Lines.push_back(Dump(count));
    return outcome;
}

RegisterPanel::Outcome RegisterPanel::Write(std::uint16_t first, int countValue) {
    const auto count = std::uint16_t(countValue);
    // A single-register write puts the bytes 0x00 0x01, the word 1 high byte first, over whatever
    // the buffer held.
    if (count == 1) {
        buffer_[0] = 0x00;
        buffer_[1] = 0x01;
    }
    Outcome outcome;
    // The dump comes before the exchange, so the log shows what was about to be sent even when the
    // driver throws.
    outcome.Lines.push_back(Dump(count));
    outcome.Ok = CountFits(count) &&
                 driver_.WriteRegisters(kUnit, first, count,
                                        std::span(buffer_).first(2 * std::size_t(count)));
    outcome.Lines.push_back(catalogue::RegistersWrittenText(first, count, outcome.Ok));
    return outcome;
}

} // namespace kt41::service
