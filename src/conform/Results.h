#pragma once

#include <string>
#include <vector>

namespace kt41::conform {

enum class Verdict {
    Holds,   // the controller keeps the rule
    Fails,   // it does not: Note says what was seen
    Skipped, // the rule was not tried here: Note says why
};

// The outcome of one rule of docs/protocol.md.
struct RuleResult {
    std::string Section; // the heading of docs/protocol.md the rule stands under
    std::string Rule;    // the rule, in the report's words
    Verdict Outcome = Verdict::Holds;
    std::string Note;
};

// "<section>\t<rule>\tok", "...\tНЕ СООТВЕТСТВУЕТ: <what was seen>" or
// "...\tпропущено: <why>".
std::string ResultLine(const RuleResult& result);

struct Totals {
    int Holds = 0;
    int Fails = 0;
    int Skipped = 0;
};
Totals CountOf(const std::vector<RuleResult>& results);
// "Итого: правил 52, соответствует 50, не соответствует 1, пропущено 1".
std::string TotalLine(const Totals& totals);

// What one rule has seen so far: the first thing that breaks it is kept.
class Finding {
public:
    // Notes what was seen unless something was noted already; false, so that
    // a check can end with `return finding.Fail(...)`.
    bool Fail(std::string seen);
    // Fail when `what` is not empty.
    void FailIf(const std::string& what) {
        if (!what.empty()) {
            Fail(what);
        }
    }
    bool Failed() const { return failed_; }
    const std::string& Seen() const { return seen_; }

private:
    bool failed_ = false;
    std::string seen_;
};

} // namespace kt41::conform
