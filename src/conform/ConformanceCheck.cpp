/*
 * Runs one conformance check in three stages. It first takes a snapshot of the controller, then
 * runs each group of rules in a fixed order through one CheckContext that gathers the verdicts,
 * and finally restores the snapshot. A serial error while taking the snapshot ends the run with
 * nothing written. A serial error during the rules stops them, but the restore still runs.
 */
#include "ConformanceCheck.h"

namespace kt41::conform {

// Skipped rules do not count against a pass; only Fails verdicts do.
bool CheckOutcome::Passed() const {
    return Taken && CountOf(Results).Fails == 0 && NotRestored.empty() && !Interrupted &&
           !LineError;
}

ConformanceCheck::ConformanceCheck(RawLine& line, std::uint8_t unit, CheckOptions options)
    : line_(line), unit_(unit), options_(options) {}

CheckOutcome ConformanceCheck::Run() {
    CheckOutcome outcome;
    Wire wire(line_, unit_);
    ControllerState before;
    try {
        // Take returns the text of a failure, so a value here means the snapshot was not taken.
        if (const auto failed = before.Take(wire)) {
            outcome.NotTaken = *failed;
            return outcome;
        }
    } catch (const driver::SerialPortError& e) {
        outcome.NotTaken = e.what();
        outcome.LineError = e;
        return outcome;
    }
    outcome.Taken = true;

    // Each verdict is kept in the outcome first and only then forwarded to OnResult, if one is
    // set.
    CheckContext ctx{wire, before, options_, [&](const RuleResult& r) {
                         outcome.Results.push_back(r);
                         if (OnResult) {
                             OnResult(r);
                         }
                     }};
    // Reads first; then what changes the controller, the line speed last.
    const std::function<void(CheckContext&)> groups[] = {
        CheckTiming,
        CheckReadOnlyBlocks,
        CheckAccessRules,
        CheckGeneralRegisters,
        CheckBroadcastsAndUnitOne,
        CheckConfigurationWords,
        CheckManualControl,
        CheckArchive,
        CheckClock,
        CheckLineSpeed,
    };
    try {
        for (const auto& group : groups) {
            // Interruption is looked at only between groups, so a group already running always
            // finishes.
            if (Interrupted && Interrupted()) {
                outcome.Interrupted = true;
                break;
            }
            group(ctx);
        }
    } catch (const driver::SerialPortError& e) {
        outcome.LineError = e;
    }
    try {
        // Restoring runs after an interruption or a line error too. A failure here is added to
        // NotRestored, and it becomes LineError only when no earlier error is stored.
        outcome.NotRestored = before.Restore(wire);
    } catch (const driver::SerialPortError& e) {
        outcome.NotRestored.push_back(e.what());
        if (!outcome.LineError) {
            outcome.LineError = e;
        }
    }
    return outcome;
}

} // namespace kt41::conform
