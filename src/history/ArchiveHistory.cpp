/*
 * Returns a range's never-read hours: stored hour numbers become runs, and the range's gaps
 * between those runs are returned.
 */
#include "ArchiveHistory.h"

namespace kt41::history {

std::vector<HourSpan> NeverRead(const std::vector<StoredHour>& stored, HourSpan range) {
    std::vector<HourNumber> hours;
    hours.reserve(stored.size());
    for (const StoredHour& s : stored) {
        hours.push_back(s.Entry.Hour);
    }
    return GapsWithin(SpansOf(hours), range);
}

} // namespace kt41::history
