#include "pages/ColumnThinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <span>

using kt41::pages::ThinToColumns;

namespace {

struct Point {
    std::int64_t Time = 0;
    double Value = 0;
    bool operator==(const Point&) const = default;
};

// Points at first, first + step, ... with the given values.
std::vector<Point> Series(std::int64_t first, std::int64_t step, std::vector<double> values) {
    std::vector<Point> points;
    for (double v : values) {
        points.push_back({first, v});
        first += step;
    }
    return points;
}

// The points of `series` at the given indices.
std::vector<Point> At(const std::vector<Point>& series, std::vector<std::size_t> indices) {
    std::vector<Point> points;
    for (std::size_t i : indices) {
        points.push_back(series[i]);
    }
    return points;
}

} // namespace

TEST(ColumnThinning, KeepsFirstLowestHighestAndLastOfEachColumnInOrder) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        double origin;
        double width;
        std::vector<std::size_t> kept;
    };
    const Case cases[] = {
        {"a peak among equal values", Series(0, 1, {5, 5, 9, 5, 5, 5}), 0, 10, {0, 2, 5}},
        {"a dip, then a peak", Series(0, 1, {4, 1, 6, 8, 3}), 0, 10, {0, 1, 3, 4}},
        {"a peak, then a dip", Series(0, 1, {4, 8, 6, 1, 3}), 0, 10, {0, 1, 3, 4}},
        {"two points per column stay", Series(0, 5, {1, 7, 3, 2}), 0, 10, {0, 1, 2, 3}},
        {"time running backwards",
         Series(19, -1, {5, 5, 5, 9, 5, 5, 5, 5, 5, 5}),
         0,
         10,
         {0, 3, 9}},
        {"columns counted from the origin",
         Series(0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         5,
         10,
         {0, 4, 5, 9}},
        {"no width: every point", Series(0, 1, {1, 9, 2, 8, 3}), 0, 0, {0, 1, 2, 3, 4}},
        {"nothing to thin", {}, 0, 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThinToColumns(c.points, c.origin, c.width), At(c.points, c.kept)) << c.name;
    }
}

// Marks on a time axis, in any order: the first of each column stays.
TEST(ColumnThinning, MarksKeepTheFirstOfEachColumn) {
    using kt41::pages::FirstPerColumn;
    const std::vector<Point> marks = Series(0, 3, {1, 2, 3, 4, 5, 6, 7}); // times 0, 3 .. 18
    std::vector<Point> shuffled{marks[4], marks[0], marks[5], marks[1], marks[6]};
    EXPECT_EQ(FirstPerColumn(std::span<const Point>(marks), 0, 10), At(marks, {0, 4}));
    EXPECT_EQ(FirstPerColumn(std::span<const Point>(shuffled), 0, 10),
              (std::vector<Point>{marks[4], marks[0]}));
    EXPECT_EQ(FirstPerColumn(std::span<const Point>(marks), -5, 10), At(marks, {0, 2, 5}));
    EXPECT_EQ(FirstPerColumn(std::span<const Point>(marks), 0, 0), marks);
}

// A season of hours on an 800-pixel plot: every column keeps its true first,
// last, lowest and highest value, so a one-hour spike survives.
TEST(ColumnThinning, ASeasonKeepsEveryColumnsExtremes) {
    constexpr std::int64_t kHour = 3600;
    constexpr int kHours = 4400;
    constexpr int kColumns = 800;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<Point> season;
    for (int h = 0; h < kHours; ++h) {
        season.push_back({h * kHour, 60.0 + 10.0 * std::sin(h / 24.0) + noise(random)});
    }
    season[2777].Value = 140.0; // a single hour of overheating
    const double width = double(kHours * kHour) / kColumns;

    const std::vector<Point> kept = ThinToColumns(season, 0.0, width);

    EXPECT_LE(kept.size(), std::size_t(4 * kColumns));
    EXPECT_NE(std::find(kept.begin(), kept.end(), season[2777]), kept.end());
    // Each kept point is a true point, in the series' order.
    auto next = season.begin();
    for (const Point& p : kept) {
        next = std::find(next, season.end(), p);
        ASSERT_NE(next, season.end()) << "not a point of the series, or out of order";
    }
    // Per column: the same first, last, lowest and highest as the series.
    struct Summary {
        Point First, Last;
        double Low = 1e9, High = -1e9;
        bool operator==(const Summary&) const = default;
    };
    const auto summarise = [&](const std::vector<Point>& points) {
        std::map<std::int64_t, Summary> columns;
        for (const Point& p : points) {
            const auto column = std::int64_t(std::floor(double(p.Time) / width));
            auto [it, added] = columns.try_emplace(column, Summary{p, p});
            it->second.Last = p;
            it->second.Low = std::min(it->second.Low, p.Value);
            it->second.High = std::max(it->second.High, p.Value);
        }
        return columns;
    };
    EXPECT_EQ(summarise(kept), summarise(season));
}
