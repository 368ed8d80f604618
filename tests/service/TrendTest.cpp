/*
 * Checks the code that turns archive records and current data into plotted trend series.
 * Wall-clock times become TrendTime seconds and back again. A TrendSeries splits its points into
 * segments wherever the step between them exceeds the allowed gap, turns back, or is broken by
 * hand, and a Trend spreads each input over all its channels and keeps marks beside them. The
 * helpers Times and Record flatten a series to its segment times and build a March 2022 archive
 * record whose T1 alone varies. The last test covers axis tick steps and the rounding of a time
 * range out to whole ticks.
 */
#include "service/Trend.h"
#include "service/TrendScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <tuple>

using namespace kt41::device;
using namespace kt41::service;

namespace {

constexpr TrendTime kHour = 3600;

// The times of each segment of a series.
std::vector<std::vector<TrendTime>> Times(const TrendSeries& series) {
    std::vector<std::vector<TrendTime>> times;
    for (const TrendSegment& segment : series.Segments()) {
        times.emplace_back();
        for (const TrendPoint& p : segment) {
            times.back().push_back(p.Time);
        }
    }
    // One inner vector per segment, so a test compares where the breaks fall as well as which
    // times are kept.
    return times;
}

// Year 22 and month 3 give March 2022, as the midnight check in the time test confirms. The eighth
// Temp value, 8, is the one the archive test reads back on tcSetpoint2.
TArxRecord Record(int day, int hour, float t1) {
    TArxRecord r;
    r.Day = std::uint16_t(day);
    r.Month = 3;
    r.Year = 22;
    r.Hour = std::uint16_t(hour);
    r.Temp = {t1, 2, 3, 4, 5, 6, 7, 8};
    r.Analog = {0.45f, 1.5f, 57, 12.25f};
    return r;
}

} // namespace

TEST(TrendTime, CountsWallClockSeconds) {
    // TrendTime counts seconds from 1970-01-01 00:00 with no time zone, so the epoch is 0, and 29
    // February 2000 puts two days between 28 February and 1 March.
    EXPECT_EQ(TrendTimeOf(1970, 1, 1, 0), 0);
    EXPECT_EQ(TrendTimeOf(2000, 3, 1, 0) - TrendTimeOf(2000, 2, 28, 0), 2 * 86400); // leap day
    // 2022-03-05 is 19 056 days after the epoch: 19 056 × 86 400 = 1 646 438 400, plus 27 015
    // seconds for 7:30:15.
    EXPECT_EQ(TrendTimeOf(2022, 3, 5, 7, 30, 15), 1646465415);
    // Hours across midnight and the end of a month stay an hour apart.
    EXPECT_EQ(TrendTimeOf(Record(1, 0, 0)) - TrendTimeOf(2022, 2, 28, 23), kHour);
    // And back to the date and time of day.
    for (const kt41::driver::CivilDateTime& t :
         {kt41::driver::CivilDateTime{2000, 2, 29, 23, 59, 59},
          kt41::driver::CivilDateTime{2026, 12, 31, 0, 0, 0},
          kt41::driver::CivilDateTime{1969, 12, 31, 13, 5, 7},
          kt41::driver::CivilDateTime{2100, 3, 1, 7, 30, 0}}) {
        // The cases include a time before 1970, whose seconds are negative, and 2100, a century
        // year that is not a leap year.
        const kt41::driver::CivilDateTime back =
            CivilOf(TrendTimeOf(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second));
        EXPECT_EQ(std::tie(back.Year, back.Month, back.Day, back.Hour, back.Minute, back.Second),
                  std::tie(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second))
            << t.Year << "-" << t.Month << "-" << t.Day;
    }
}

TEST(TrendSeries, SegmentsBreakAtGapsAndNeverBridgeThem) {
    struct Case {
        const char* name;
        std::vector<TrendTime> times; // -1: Break()
        std::vector<std::vector<TrendTime>> segments;
    };
    // Newest-first hours join as long as each is one hour from the last. A repeated time or a
    // reversal of direction starts a new segment, and a Break with nothing added yet leaves no
    // empty segment behind.
    const Case cases[] = {
        {"hours newest first", {10 * kHour, 9 * kHour, 8 * kHour}, {{36000, 32400, 28800}}},
        {"a missing hour", {10 * kHour, 9 * kHour, 7 * kHour}, {{36000, 32400}, {25200}}},
        {"explicit break", {5, 10, -1, 15, 20}, {{5, 10}, {15, 20}}},
        {"break before the first point", {-1, 5, 10}, {{5, 10}}},
        {"repeated time", {5, 5}, {{5}, {5}}},
        {"time turns back", {5, 10, 8}, {{5, 10}, {8}}},
    };
    for (const Case& c : cases) {
        // The gap is one hour: points exactly kHour apart join, while two hours apart (9 to 7)
        // split.
        TrendSeries series(kHour);
        for (TrendTime t : c.times) {
            if (t < 0) {
                series.Break();
            } else {
                series.Add({t, 1.0});
            }
        }
        EXPECT_EQ(Times(series), c.segments) << c.name;
    }
}

TEST(TrendSeries, RollingWindowDropsOldPoints) {
    // With a gap of 10, the step from 10 to 20 would join, so only the Break keeps the two runs
    // apart.
    TrendSeries series(10);
    for (TrendTime t : {0, 5, 10}) {
        series.Add({t, 0});
    }
    series.Break();
    for (TrendTime t : {20, 25, 30}) {
        series.Add({t, 0});
    }
    // Every point before 11 goes, and the segment they formed disappears rather than staying
    // behind empty.
    series.DropBefore(11);
    EXPECT_EQ(Times(series), (std::vector<std::vector<TrendTime>>{{20, 25, 30}}));
    // The bound itself is kept: 25 stays.
    series.DropBefore(25);
    EXPECT_EQ(Times(series), (std::vector<std::vector<TrendTime>>{{25, 30}}));
    series.Clear();
    EXPECT_TRUE(series.Empty());
    // After a clear the next point starts afresh, not after a gap.
    series.Add({40, 0});
    series.Add({45, 0});
    // The clear leaves no last point, so nothing forces a break before 40.
    EXPECT_EQ(series.Segments().size(), 1u);
}

// What a view of [from, to] draws of a segment, and what it can hover, in
// either direction of time.
TEST(TrendSeries, PointsWithinAndAcrossARange) {
    const TrendSegment rising{{0, 0}, {10, 1}, {20, 2}, {30, 3}};
    TrendSegment falling = rising;
    std::reverse(falling.begin(), falling.end());
    const auto times = [](std::span<const TrendPoint> points) {
        std::vector<TrendTime> t;
        for (const TrendPoint& p : points) {
            t.push_back(p.Time);
        }
        return t;
    };
    const auto reversed = [](std::vector<TrendTime> t) {
        std::reverse(t.begin(), t.end());
        return t;
    };
    // Within keeps the points in [from, to], ends included. Across also takes the nearest point
    // outside each end, so a line can be drawn to the edges of the view: for example, 12..18 holds
    // no point but crosses the line from 10 to 20.
    const struct {
        const char* name;
        TrendTime from, to;
        std::vector<TrendTime> within, across; // for the rising segment
    } cases[] = {
        {"the middle", 5, 25, {10, 20}, {0, 10, 20, 30}},
        {"on points", 10, 20, {10, 20}, {0, 10, 20, 30}},
        {"between two points", 12, 18, {}, {10, 20}},
        {"the first end inside", -50, 5, {0}, {0, 10}},
        {"the last end inside", 25, 99, {30}, {20, 30}},
        {"all of it", -5, 35, {0, 10, 20, 30}, {0, 10, 20, 30}},
        {"before it", -50, -1, {}, {}},
        {"after it", 31, 99, {}, {}},
        {"an empty range", 20, 10, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(times(PointsWithin(rising, c.from, c.to)), c.within) << c.name;
        EXPECT_EQ(times(PointsAcross(rising, c.from, c.to)), c.across) << c.name;
        // The direction of time changes only the order of the points, not which ones are picked.
        EXPECT_EQ(times(PointsWithin(falling, c.from, c.to)), reversed(c.within)) << c.name;
        EXPECT_EQ(times(PointsAcross(falling, c.from, c.to)), reversed(c.across)) << c.name;
    }
    EXPECT_TRUE(PointsAcross({{7, 1}}, 0, 10).size() == 1) << "a lone point";
    EXPECT_TRUE(PointsAcross({}, 0, 10).empty());
}

TEST(Trend, ArchiveRecordsFeedEveryChannelAndGapAtMissingHours) {
    // With hour 5 missing, 6 and 4 are two hours apart, more than the gap of kHour, so every
    // channel splits in two.
    Trend trend(kHour);
    trend.AddArchiveRecord(Record(5, 7, 21.5f));
    trend.AddArchiveRecord(Record(5, 6, 20.5f));
    trend.AddArchiveRecord(Record(5, 4, 19.5f)); // hour 5 missing
    for (int c = 0; c < kTrendChannels; ++c) {
        ASSERT_EQ(trend.Series(c).Segments().size(), 2u) << c;
    }
    const TrendSegment& t1 = trend.Series(tcTemp1).Segments()[0];
    // Points keep the order in which the records came, newest first.
    EXPECT_EQ(t1[0], (TrendPoint{TrendTimeOf(2022, 3, 5, 7), 21.5}));
    EXPECT_EQ(t1[1].Value, 20.5);
    EXPECT_EQ(trend.Series(tcSetpoint2).Segments()[1][0].Value, 8.0);
    // tcAnalog1 + 2 is the third Analog value, 57.
    EXPECT_EQ(trend.Series(tcAnalog1 + 2).Segments()[0][0].Value, 57.0);
    EXPECT_FLOAT_EQ(float(trend.Series(tcAnalog1).Segments()[0][0].Value), 0.45f);
}

TEST(Trend, CurrentDataIsDecodedByInputType) {
    TCurrentData data{};
    data[4] = 0xFF9C; // T1 -10.0
    data[9] = 655;    // T6 65.5
    data[10] = 700;   // setpoint 1
    data[12] = 45;    // pressure: 0.45 MPa
    data[13] = 1250;  // flow: 12.50 m3/h
    data[14] = 57;    // position: 57 %
    data[15] = 57;    // unknown type: the word itself
    // Gap of 15 seconds; the single point at time 100 makes one segment per channel.
    Trend trend(15);
    // The types {1, 2, 0, 5} choose each analog word's scaling: types 1 and 2 read hundredths (45
    // to 0.45, 1250 to 12.5), while types 0 and 5 keep the word as it is.
    trend.AddCurrentData(100, data, {1, 2, 0, 5});
    const auto value = [&](int c) { return trend.Series(c).Segments()[0][0].Value; };
    // 0xFF9C as a signed word is -100, in tenths of a degree.
    EXPECT_DOUBLE_EQ(value(tcTemp1), -10.0);
    EXPECT_DOUBLE_EQ(value(tcTemp1 + 5), 65.5);
    // 700 tenths gives a setpoint of 70.0.
    EXPECT_DOUBLE_EQ(value(tcSetpoint1), 70.0);
    EXPECT_DOUBLE_EQ(value(tcAnalog1), 0.45);
    EXPECT_DOUBLE_EQ(value(tcAnalog1 + 1), 12.5);
    EXPECT_DOUBLE_EQ(value(tcAnalog1 + 2), 57.0);
    EXPECT_DOUBLE_EQ(value(tcAnalog1 + 3), 57.0);
}

TEST(Trend, BreakDropAndClearReachEveryChannelAndTheMarks) {
    Trend trend(15);
    const TCurrentData data{};
    trend.AddCurrentData(0, data, {});
    trend.AddMark({0, "old"});
    // Times 0 and 5 would join under a gap of 15, so the Break is what splits every channel in
    // two.
    trend.Break();
    trend.AddCurrentData(5, data, {});
    trend.AddMark({5, "new"});
    for (int c = 0; c < kTrendChannels; ++c) {
        EXPECT_EQ(trend.Series(c).Segments().size(), 2u) << c;
    }
    // Dropping before 1 removes the points and the mark at time 0 and keeps those at 5.
    trend.DropBefore(1);
    EXPECT_EQ(trend.Marks(), (std::vector<TrendMark>{{5, "new"}}));
    for (int c = 0; c < kTrendChannels; ++c) {
        EXPECT_EQ(trend.Series(c).PointCount(), 1u) << c;
    }
    trend.Clear();
    EXPECT_TRUE(trend.Empty());
    EXPECT_TRUE(trend.Marks().empty());
}

TEST(TrendScale, TicksFallOnRoundValuesAndWholeTimes) {
    const struct {
        double Span;
        int Intervals;
        bool Quarters;
        double Step;
    } values[] = {
        {100, 4, true, 25},                     // 0/25/50/75/100 %
        {100, 4, false, 50},                    // degrees have no quarters
        {90, 6, false, 20},                     // -10..80 °C
        {37.5, 6, false, 10},                   // zoomed: 96..58.5 gives 60/70/80/90
        {3.2, 6, false, 1},                     // whole degrees however far one zooms
        {0.4, 6, true, 1},    {20, 4, true, 5}, // 40..60 %
        {260, 4, true, 100},
    };
    for (const auto& v : values) {
        // The step is round and gives at most the asked number of intervals: 90 over 6 needs 20,
        // since 10 would give 9. Quarter steps such as 25 need Quarters, and the step never falls
        // below 1.
        EXPECT_EQ(ValueTickStep(v.Span, v.Intervals, v.Quarters), v.Step)
            << v.Span << " in " << v.Intervals;
    }
    // Time steps are whole units: 8 hours over 8 intervals gives one hour, and 20 minutes gives 5
    // minutes rather than 2.5.
    EXPECT_EQ(TimeTickStep(8 * kHour, 8), kHour);
    EXPECT_EQ(TimeTickStep(20 * 60, 8), 5 * 60);
    EXPECT_EQ(TimeTickStep(8 * 24 * kHour, 8), 24 * kHour);
    // A season, a year and more, as the history shows them: whole weeks.
    EXPECT_EQ(TimeTickStep(183 * 24 * kHour, 8), 28 * 24 * kHour);
    // 183 days over 8 is about 23 days, rounded up to 4 weeks; 400 days gives 50, rounded up to 8
    // weeks; twenty years still gets 52 weeks.
    EXPECT_EQ(TimeTickStep(400 * 24 * kHour, 8), 56 * 24 * kHour);
    EXPECT_EQ(TimeTickStep(20 * 365 * 24 * kHour, 8), 364 * 24 * kHour);

    // A zoomed range from 10:13 to 11:52 is shown from 10:00 to 12:00.
    const TimeRange range =
        RoundOut(TrendTimeOf(2026, 12, 5, 10, 13), TrendTimeOf(2026, 12, 5, 11, 52), 30 * 60);
    // RoundOut moves First down and Last up to multiples of the step, here 30 minutes.
    EXPECT_EQ(range.First, TrendTimeOf(2026, 12, 5, 10, 0));
    EXPECT_EQ(range.Last, TrendTimeOf(2026, 12, 5, 12, 0));
    // Rounding down a negative time moves away from zero: -90 becomes -120, not -60.
    EXPECT_EQ(RoundOut(-90, -30, 60).First, -120);
    // With both ends on 60, Last moves one whole step up, so First and Last still differ.
    EXPECT_EQ(RoundOut(60, 60, 60).Last, 120); // never empty
}
