#pragma once

// The fault rules in front of the simulated controller's Modbus server, and
// the log of the requests that reached it. Neither is thread-safe: the
// controller calls them under its own lock.

#include "Fault.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace kt41::sim {

// One request that reached the controller.
struct CallRecord : RequestShape {
    std::uint8_t Unit = 0;
    std::size_t RequestPdu = 0; // bytes of the request PDU
    std::size_t AnswerPdu = 0;  // bytes of the answer PDU, 0 when none was sent
    std::optional<FaultKind> Fault;
};

class FaultRules {
public:
    void Add(const Fault& fault) { rules_.push_back({fault, 0}); }
    void Clear() { rules_.clear(); }
    // The rule that applies to this request, if any. Every rule that picks
    // the request counts it, applied or not.
    std::optional<Fault> Match(const RequestShape& request);

private:
    struct Rule {
        Fault Rule;
        int Seen = 0;
    };
    std::vector<Rule> rules_;
};

// The latest requests, oldest first.
class CallLog {
public:
    static constexpr std::size_t kLength = 10000;

    void Add(const CallRecord& call);
    const std::deque<CallRecord>& Calls() const { return calls_; }
    // How many requests of the log the pattern picks.
    int Count(const RequestPattern& pattern) const;
    void Clear() { calls_.clear(); }

private:
    std::deque<CallRecord> calls_;
};

} // namespace kt41::sim
