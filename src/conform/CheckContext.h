#pragma once

#include "ControllerState.h"
#include "Results.h"
#include "Wire.h"

#include <chrono>
#include <functional>
#include <string>

namespace kt41::conform {

// What a conformance check is asked to do.
struct CheckOptions {
    // Change the controller's line speed and back (serial line only): it
    // moves the line under every other device on it.
    bool SpeedChange = false;
    // The quiet the check leaves on the line for a speed change to be taken:
    // the controller's 2 s and the tool's margin, as when the tool follows a
    // change of its own.
    std::chrono::milliseconds SpeedChangeQuiet{2500};
};

// What the rules work with: the line to the controller, the controller as it
// was before the check, and where each verdict goes.
struct CheckContext {
    Wire& Line;
    const ControllerState& Before;
    CheckOptions Options;
    std::function<void(const RuleResult&)> Report;

    void Judge(const std::string& section, const std::string& rule, const Finding& finding) {
        Report({section, rule, finding.Failed() ? Verdict::Fails : Verdict::Holds, finding.Seen()});
    }
    void Skip(const std::string& section, const std::string& rule, const std::string& why) {
        Report({section, rule, Verdict::Skipped, why});
    }
    bool Gateway() { return Line.Line().Gateway(); }
};

// The groups of rules, each in the order it runs (one file each).
void CheckTiming(CheckContext& ctx);               // LineRules.cpp
void CheckReadOnlyBlocks(CheckContext& ctx);       // BlockRules.cpp
void CheckAccessRules(CheckContext& ctx);          // AccessRules.cpp
void CheckGeneralRegisters(CheckContext& ctx);     // BlockRules.cpp
void CheckBroadcastsAndUnitOne(CheckContext& ctx); // LineRules.cpp
void CheckConfigurationWords(CheckContext& ctx);   // BlockRules.cpp
void CheckManualControl(CheckContext& ctx);        // ManualRules.cpp
void CheckArchive(CheckContext& ctx);              // ClockArchiveRules.cpp
void CheckClock(CheckContext& ctx);                // ClockArchiveRules.cpp
void CheckLineSpeed(CheckContext& ctx);            // SpeedRules.cpp

// An expected exception: empty when `reply` is the exception `code`, else
// what was seen instead, prefixed with `what` (the request).
std::string ExpectException(const Reply& reply, std::uint8_t code, const std::string& what);

} // namespace kt41::conform
