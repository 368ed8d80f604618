#pragma once

#include "CheckContext.h"
#include "RawLine.h"
#include "Results.h"

#include "driver/SerialPortError.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kt41::conform {

// How a conformance check ended.
struct CheckOutcome {
    std::vector<RuleResult> Results;
    // The controller's state could not be read before the check: nothing was
    // changed, and NotTaken says what failed.
    bool Taken = false;
    std::string NotTaken;
    // What did not go back as it was afterwards (empty: all did).
    std::vector<std::string> NotRestored;
    bool Interrupted = false; // stopped between two groups of rules
    // The line failed; the check stopped there.
    std::optional<driver::SerialPortError> LineError;

    // Every rule held and the controller is as it was.
    bool Passed() const;
};

// Drives a controller through the rules docs/protocol.md gives a controller
// and judges each by the words on the wire against the words written out in
// the check (TestVectors.cpp and the rules themselves), never through the
// tool's codecs. It reads what it will change first and writes it back at the
// end, whatever happened in between; no contour is left in manual mode. The
// timing rules run on a serial line only, the speed change only when asked.
class ConformanceCheck {
public:
    ConformanceCheck(RawLine& line, std::uint8_t unit, CheckOptions options = {});

    // Each verdict as soon as it is known.
    std::function<void(const RuleResult&)> OnResult;
    // Looked at between two groups of rules; true stops the check (the
    // controller is still restored).
    std::function<bool()> Interrupted;

    CheckOutcome Run();

private:
    RawLine& line_;
    std::uint8_t unit_;
    CheckOptions options_;
};

} // namespace kt41::conform
