// The table "The longest reply delay a controller may take" of
// docs/protocol.md, derived from the driver's own timeouts: the deadline of an
// attempt (counted from sending the request), less the margin the tool keeps
// for its own timers (3.5 characters and LineTimeouts::HostMargin), less the
// wire time of the request and of the answer, is the time left to the
// controller between them. It does not depend on the size of the frames, and
// a longer response timeout (kt41ctl --timeout) moves it by as much, the
// margin staying. The byte timeout is the longest pause the page allows inside
// an answer with the same margin on top.
#include "driver/LineTiming.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt41::driver {
namespace {

using std::chrono::microseconds;

TEST(ReplyDelay, IsTheFigureOfThePageForEveryBaudRateAndFrameSize) {
    struct Row {
        std::uint32_t Baud;
        double LongestDelayMs; // as the page gives it, to 0.1 ms
        double LongestPauseMs; // inside an answer; the byte timeout adds the host's margin
    };
    const Row page[] = {
        {4800, 270.8, 70.8},  {9600, 260.4, 60.4},  {19200, 255.2, 55.2},
        {38400, 252.6, 52.6}, {57600, 251.7, 51.7}, {115200, 250.9, 50.9},
    };
    // Request and answer PDU sizes: connect, full contour read and write,
    // archive record (function 23).
    const std::pair<std::size_t, std::size_t> exchanges[] = {{5, 9}, {5, 242}, {246, 5}, {18, 40}};
    const LineTimeouts defaults;
    const LineTimeouts slowAdapter = WithResponseTimeout(defaults, std::chrono::milliseconds(1000));
    // The margin covers the host's timers and scheduling, which at 19200
    // bit/s take far more than the 1.8 ms of 3.5 characters.
    EXPECT_EQ(defaults.HostMargin, std::chrono::milliseconds(30));
    EXPECT_EQ(slowAdapter.HostMargin, defaults.HostMargin);
    for (const Row& row : page) {
        for (const auto& [request, answer] : exchanges) {
            SCOPED_TRACE(testing::Message() << row.Baud << " baud, " << request << "/" << answer);
            const auto delayLeft = [&](const ExchangeTimeouts& t) {
                return t.Limit - defaults.HostMargin - WireTime(row.Baud, kFrameGapCharacters) -
                       WireTime(row.Baud, double(request + kRtuFrameOverhead)) -
                       WireTime(row.Baud, double(answer + kRtuFrameOverhead));
            };
            const ExchangeTimeouts t = RtuExchangeTimeouts(defaults, row.Baud, request, answer);
            const microseconds left = delayLeft(t);
            EXPECT_NEAR(double(left.count()) / 1000.0, row.LongestDelayMs, 0.06);
            EXPECT_NEAR(double((t.Byte - defaults.HostMargin).count()) / 1000.0, row.LongestPauseMs,
                        0.06);
            const ExchangeTimeouts slow =
                RtuExchangeTimeouts(slowAdapter, row.Baud, request, answer);
            EXPECT_NEAR(double(delayLeft(slow).count()) / 1000.0, row.LongestDelayMs + 800.0, 0.06);
            // An answer that begins within the longest reply delay has its
            // first character in by FirstByte, with the margin to spare; one
            // that has not begun by then can no longer be in time, and the
            // attempt ends.
            const microseconds firstIn = WireTime(row.Baud, kFrameGapCharacters) +
                                         WireTime(row.Baud, double(request + kRtuFrameOverhead)) +
                                         left + WireTime(row.Baud, 1) + defaults.HostMargin;
            EXPECT_NEAR(double(t.FirstByte.count()), double(firstIn.count()), 2.0);
        }
    }
}

} // namespace
} // namespace kt41::driver
