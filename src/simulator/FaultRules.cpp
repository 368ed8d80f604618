/*
 * Decides which fault rule applies to a request and keeps a bounded log of the requests. Match
 * walks the rules in order: the first active rule is applied, yet every rule that picks the
 * request still advances its own counter.
 */
#include "FaultRules.h"

#include <algorithm>

namespace kt41::sim {

std::optional<Fault> FaultRules::Match(const RequestShape& request) {
    std::optional<Fault> applied;
    for (Rule& r : rules_) {
        if (!r.Rule.Requests.Matches(request)) {
            continue;
        }
        ++r.Seen;
        // With Skip 2 and Count 3 a rule applies on its 3rd to 5th match; with Count 0 it applies
        // on every match from the 3rd on.
        const bool active =
            r.Seen > r.Rule.Skip && (r.Rule.Count == 0 || r.Seen <= r.Rule.Skip + r.Rule.Count);
        if (active && !applied) {
            applied = r.Rule;
        }
    }
    return applied;
}

void CallLog::Add(const CallRecord& call) {
    calls_.push_back(call);
    // Past kLength records the oldest is dropped, so the log never holds more than kLength.
    if (calls_.size() > kLength) {
        calls_.pop_front();
    }
}

int CallLog::Count(const RequestPattern& pattern) const {
    return int(std::count_if(calls_.begin(), calls_.end(),
                             [&](const CallRecord& c) { return pattern.Matches(c); }));
}

} // namespace kt41::sim
