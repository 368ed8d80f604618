/*
 * Turns rule results into the report's tab-separated lines and totals, and keeps the first failure
 * a rule sees. ResultLine and TotalLine build the text, CountOf tallies verdicts, and
 * Finding::Fail records only the first note it is given.
 */
#include "Results.h"

namespace kt41::conform {

std::string ResultLine(const RuleResult& r) {
    std::string line = r.Section + '\t' + r.Rule + '\t';
    switch (r.Outcome) {
    case Verdict::Holds:
        return line + "ok";
    case Verdict::Fails:
        return line + "НЕ СООТВЕТСТВУЕТ: " + r.Note;
    // Skipped leaves the switch so that its line is built after it; a value outside the enum also
    // ends up as "пропущено".
    case Verdict::Skipped:
        break;
    }
    return line + "пропущено: " + r.Note;
}

// Each result lands in exactly one tally, and anything that is neither Holds nor Fails counts as
// Skipped.
Totals CountOf(const std::vector<RuleResult>& results) {
    Totals t;
    for (const RuleResult& r : results) {
        (r.Outcome == Verdict::Holds   ? t.Holds
         : r.Outcome == Verdict::Fails ? t.Fails
                                       : t.Skipped)++;
    }
    return t;
}

std::string TotalLine(const Totals& t) {
    return "Итого: правил " + std::to_string(t.Holds + t.Fails + t.Skipped) + ", соответствует " +
           std::to_string(t.Holds) + ", не соответствует " + std::to_string(t.Fails) +
           ", пропущено " + std::to_string(t.Skipped);
}

// A later call keeps the first note, and every call returns false.
bool Finding::Fail(std::string seen) {
    if (!failed_) {
        failed_ = true;
        seen_ = std::move(seen);
    }
    return false;
}

} // namespace kt41::conform
