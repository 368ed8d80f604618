#pragma once

// What kt41-history-bench's cases share: the company the stores hold, its
// records, and the timing of a case.
#include "history/HistoryRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kt41::bench {

using namespace kt41::history;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kEightDays = 8 * 24;
constexpr int kYear = 365 * 24;
constexpr SerialNumber kFirstSerial = 10001;
const HourNumber kFirstHour = HourOf({2020, 1, 1, 0});
constexpr UnixTime kStartedAt = 1577836800; // 2020-01-01, the computer's clock

// The store to measure: its controllers and years.
struct Company {
    int Controllers = 200;
    int Years = 5;
};

// An hour's record that changes with the hour, as a plant's would.
inline RecordContent Record(HourNumber hour, int variant = 0) {
    RecordContent content;
    const auto h = std::uint16_t(hour);
    content.Words = {0x0118,
                     std::uint16_t(0x0001 + (hour % 24) * 256),
                     std::uint16_t(600 + h % 97 + variant),
                     std::uint16_t(450 + h % 53),
                     std::uint16_t(215 + h % 11),
                     220,
                     40,
                     std::uint16_t(-35 + h % 5),
                     650,
                     550,
                     45,
                     52,
                     57,
                     100,
                     0,
                     std::uint16_t(h % 500 == 0 ? 4 : 0),
                     0,
                     0};
    content.Types = {1, 1, 0, 0};
    return content;
}

// Which of a controller's eight-day windows were never read (a controller
// off the round for a while), which hours it had no record for (switched
// off), and which hours a later read brought with another record.
inline bool Skipped(int controller, int window) {
    return (controller * 7 + window) % 53 == 0;
}
inline bool NoRecord(HourNumber hour, int controller) {
    return (hour + controller) % 211 == 0;
}
inline bool ReadAgainOtherwise(HourNumber hour, int controller) {
    return (hour * 3 + controller) % 997 == 0;
}

inline double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `work` kRuns times; the median and the slowest time in seconds.
inline std::pair<double, double> Measure(const std::function<void(int run)>& work) {
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work(run);
        seconds.push_back(Seconds(start));
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.back()};
}

inline void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

inline std::string Timing(std::pair<double, double> t, const char* goal) {
    char text[128];
    std::snprintf(text, sizeof text, "measured_s=%.4f max_s=%.4f goal_s=%s", t.first, t.second,
                  goal);
    return text;
}

} // namespace kt41::bench
