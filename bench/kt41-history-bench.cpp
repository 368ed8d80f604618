// kt41-history-bench: how long the archive history takes for what its users
// do, measured as whole operations on a store in a temporary folder that
// already holds a year of two controllers:
//   history-store-192 records=192 measured_s=<median> max_s=<slowest> goal_s=0.050
//     an eight-day read stored hour by hour (a transaction each), begun and
//     ended as a read;
//   history-query-year records=8760 measured_s=<median> max_s=<slowest> goal_s=0.100
//     the year of one controller, as the archive page asks for it;
//   history-open measured_s=<median> max_s=<slowest>
//     opening that store (its quick check included).
// Each case runs five times. No Qt: built beside kt41-bench, run by hand.
#include "BenchArguments.h"
#include "history/SqliteHistory.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kt41::history;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kEightDays = 8 * 24;
constexpr int kYear = 365 * 24;
constexpr SerialNumber kSerial = 31337;
constexpr SerialNumber kOtherSerial = 4242;
constexpr UnixTime kNow = 1735000000;
const HourNumber kFirstHour = kt41::hours::HourOf({2024, 1, 1, 0});

// An hour's record that changes with the hour, as a plant's would.
RecordContent Record(HourNumber hour) {
    RecordContent content;
    const auto h = std::uint16_t(hour);
    content.Words = {0x0118,
                     std::uint16_t(0x0001 + (hour % 24) * 256),
                     std::uint16_t(600 + h % 97),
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

// Stores the hours of `span` as one read of `serial`, newest first as the
// archive is read.
void StoreRead(ArchiveHistory& history, SerialNumber serial, HourSpan span) {
    const ReadId read = history.BeginRead({serial, 4102, 0x0F02, "/dev/ttyUSB0", 1}, span, kNow);
    for (HourNumber hour = span.Last; hour >= span.First; --hour) {
        history.StoreHour(read, {hour, Record(hour)}, kNow);
    }
    history.EndRead(read, ReadEnd::Finished, kNow);
}

// Runs `work` kRuns times; the median and the slowest time in seconds.
std::pair<double, double> Measure(const std::function<void(int run)>& work) {
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work(run);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], seconds.back()};
}

constexpr const char* kUsage =
    "usage: kt41-history-bench [--help]\n"
    "\n"
    "Measures the archive history on a store in a temporary folder that holds a\n"
    "year of hourly records of two controllers; prints one line per case:\n"
    "  history-store-192 records=192 measured_s=<median> max_s=<slowest> goal_s=0.050\n"
    "  history-query-year records=8760 measured_s=<median> max_s=<slowest> goal_s=0.100\n"
    "  history-open measured_s=<median> max_s=<slowest>\n"
    "(storing an eight-day read with a transaction per hour, listing one\n"
    "controller's year, opening the store). Each case runs five times. Exit\n"
    "status 0 when every case ran, 1 when one failed, 2 for an unknown argument.\n";

int Bench(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "archive.sqlite";
    const HourSpan year{kFirstHour, kFirstHour + kYear - 1};
    {
        SqliteHistory history(file);
        for (HourNumber first = year.First; first <= year.Last; first += kEightDays) {
            const HourSpan read{first, std::min(first + kEightDays - 1, year.Last)};
            StoreRead(history, kSerial, read);
            StoreRead(history, kOtherSerial, read);
        }
    }

    SqliteHistory history(file);
    const auto [storeMedian, storeMax] = Measure([&](int run) {
        const HourNumber first = year.Last + 1 + run * kEightDays;
        StoreRead(history, kSerial, {first, first + kEightDays - 1});
    });
    std::printf("history-store-192 records=%d measured_s=%.4f max_s=%.4f goal_s=0.050\n",
                kEightDays, storeMedian, storeMax);
    std::fflush(stdout);

    std::size_t listed = 0;
    const auto [queryMedian, queryMax] =
        Measure([&](int) { listed = history.Records(kSerial, year).size(); });
    if (listed != std::size_t(kYear)) {
        std::fprintf(stderr, "history-query-year: %zu hours instead of %d\n", listed, kYear);
        return 1;
    }
    std::printf("history-query-year records=%zu measured_s=%.4f max_s=%.4f goal_s=0.100\n", listed,
                queryMedian, queryMax);
    std::fflush(stdout);

    const auto [openMedian, openMax] = Measure([&](int) { SqliteHistory opened(file); });
    std::printf("history-open measured_s=%.4f max_s=%.4f\n", openMedian, openMax);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto status =
            kt41::bench::HelpOrUnknownArgument(argc, argv, "kt41-history-bench", kUsage)) {
        return *status;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kt41-history-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("kt41-history-bench: temporary folder");
        return 1;
    }
    int status = 1;
    try {
        status = Bench(pattern);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kt41-history-bench: %s\n", error.what());
    }
    std::filesystem::remove_all(pattern);
    return status;
}
