#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <unordered_set>
#include <vector>

namespace kt41::pages {

// Thins a curve for drawing without losing what the eye should see. The time
// axis is cut into pixel columns `columnWidth` wide, counted from `origin`;
// of the points that fall into one column one after another, the first, the
// lowest, the highest and the last are kept (each once, in their order). A
// line through what is kept then covers the same pixels as a line through
// every point: no peak and no dip is lost, however long the series, and at
// most four points per column remain.
//
// `Point` has a `Time` and a `Value`; the points run one way in time (rising
// or falling, as a trend segment does). Thin each segment on its own so that
// gaps stay gaps. A width of zero or less keeps every point. Hover and zoom
// should look at the whole series: thinned points are for drawing only.
template <class Point>
std::vector<Point> ThinToColumns(std::span<const Point> points, double origin, double columnWidth) {
    if (!(columnWidth > 0)) {
        return {points.begin(), points.end()};
    }
    const auto columnOf = [&](const Point& p) {
        return std::floor((double(p.Time) - origin) / columnWidth);
    };
    std::vector<Point> kept;
    std::size_t first = 0;
    while (first < points.size()) {
        const double column = columnOf(points[first]);
        std::size_t end = first + 1; // one past the column's last point
        std::size_t low = first;
        std::size_t high = first;
        for (; end < points.size() && columnOf(points[end]) == column; ++end) {
            if (points[end].Value < points[low].Value) {
                low = end;
            }
            if (points[end].Value > points[high].Value) {
                high = end;
            }
        }
        // first <= min(low, high) <= max(low, high) <= last: kept in that
        // order, each index once.
        const std::size_t order[] = {std::min(low, high), std::max(low, high), end - 1};
        std::size_t previous = first;
        kept.push_back(points[first]);
        for (std::size_t i : order) {
            if (i != previous) {
                kept.push_back(points[i]);
                previous = i;
            }
        }
        first = end;
    }
    return kept;
}

template <class Point>
std::vector<Point> ThinToColumns(const std::vector<Point>& points, double origin,
                                 double columnWidth) {
    return ThinToColumns(std::span<const Point>(points), origin, columnWidth);
}

// Of points in any order in time (marks on a time axis), the first that
// falls into each column `columnWidth` wide, counted from `origin`: marks
// drawn closer than a column apart would cover one another. A width of zero
// or less keeps every point.
template <class Point>
std::vector<Point> FirstPerColumn(std::span<const Point> points, double origin,
                                  double columnWidth) {
    if (!(columnWidth > 0)) {
        return {points.begin(), points.end()};
    }
    std::unordered_set<double> taken;
    std::vector<Point> kept;
    for (const Point& p : points) {
        if (taken.insert(std::floor((double(p.Time) - origin) / columnWidth)).second) {
            kept.push_back(p);
        }
    }
    return kept;
}

} // namespace kt41::pages
