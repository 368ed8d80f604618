/*
 * Keeps one channel's points as segments, each a run drawn as one connected line. A new segment
 * opens on a pending break, a repeated time, a step longer than maxStep or a turn in the direction
 * of time. Every segment is therefore monotone in time, which lets the range queries binary-search
 * rising and falling runs alike. DropBefore removes whole segments that lie before the cut, then
 * the leading points of the first segment kept.
 */
#include "TrendSeries.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace kt41::service {

bool TrendSeries::Add(TrendPoint point) {
    // A pending Break or an empty series always starts a new segment.
    bool opens = broken_ || segments_.empty();
    if (!opens) {
        const TrendSegment& last = segments_.back();
        const TrendTime step = point.Time - last.back().Time;
        const bool turns =
            last.size() > 1 && (step > 0) != (last.back().Time > last[last.size() - 2].Time);
        // For example, with maxStep 3600, points at 10:00 and 11:00 join, but 13:00 after 11:00 is
        // a 7200 s step and opens a segment.
        opens = step == 0 || std::llabs(step) > maxStep_ || turns;
    }
    if (opens) {
        segments_.emplace_back();
    }
    segments_.back().push_back(point);
    broken_ = false;
    // Returns whether this point opened a segment.
    return opens;
}

void TrendSeries::DropBefore(TrendTime time) {
    auto keep = segments_.begin();
    // A segment is skipped only when both of its ends lie before the cut, which covers rising and
    // falling runs alike.
    while (keep != segments_.end() && keep->back().Time < time && keep->front().Time < time) {
        ++keep;
    }
    segments_.erase(segments_.begin(), keep);
    if (!segments_.empty()) {
        TrendSegment& first = segments_.front();
        // Within the first segment kept, the points before the first one at or after `time` are
        // removed.
        first.erase(first.begin(),
                    std::find_if(first.begin(), first.end(),
                                 [time](const TrendPoint& p) { return p.Time >= time; }));
    }
}

void TrendSeries::Clear() {
    segments_.clear();
    broken_ = false;
}

std::size_t TrendSeries::PointCount() const {
    return std::accumulate(segments_.begin(), segments_.end(), std::size_t(0),
                           [](std::size_t n, const TrendSegment& s) { return n + s.size(); });
}

namespace {

// The indices [first, last) of the points of `segment` within [from, to]:
// they follow one another in either direction of time.
std::pair<std::size_t, std::size_t> IndicesWithin(const TrendSegment& segment, TrendTime from,
                                                  TrendTime to) {
    const bool rising = segment.front().Time <= segment.back().Time;
    // For a falling segment the roles swap: points later than `to` come first, then the points
    // down to `from`.
    const auto ahead = [&](const TrendPoint& p) { return rising ? p.Time < from : p.Time > to; };
    const auto notPast = [&](const TrendPoint& p) {
        return rising ? p.Time <= to : p.Time >= from;
    };
    // partition_point needs the segment to be monotone, which Add keeps.
    const auto first = std::partition_point(segment.begin(), segment.end(), ahead);
    const auto last = std::partition_point(first, segment.end(), notPast);
    return {std::size_t(first - segment.begin()), std::size_t(last - segment.begin())};
}

} // namespace

std::span<const TrendPoint> PointsWithin(const TrendSegment& segment, TrendTime from,
                                         TrendTime to) {
    if (segment.empty() || from > to) {
        return {};
    }
    const auto [first, last] = IndicesWithin(segment, from, to);
    return std::span(segment).subspan(first, last - first);
}

std::span<const TrendPoint> PointsAcross(const TrendSegment& segment, TrendTime from,
                                         TrendTime to) {
    if (segment.empty() || from > to) {
        return {};
    }
    const auto [low, high] = std::minmax(segment.front().Time, segment.back().Time);
    // A segment lying wholly outside the range gives nothing, rather than a lone edge point from
    // the widening below.
    if (high < from || low > to) {
        return {};
    }
    auto [first, last] = IndicesWithin(segment, from, to);
    // One extra point on each side lets the line run to the edge of the plot. For example, points
    // at 1, 2, 3 and 4 with range [2.5, 3.5] give the points at 2, 3 and 4.
    first = first > 0 ? first - 1 : 0;
    last = std::min(last + 1, segment.size());
    return std::span(segment).subspan(first, last - first);
}

} // namespace kt41::service
