/*
 * Turns the hours the history stored for one controller into the decoded form a live read gives,
 * walking them from newest to oldest. Records, Types, FullScales and Hours grow together and so
 * stay index-aligned. Hours stored as "no record" are only counted.
 */
#include "StoredListing.h"

#include <algorithm>

namespace kt41::service {

device::AnalogTypes StoredListing::HeadingTypes(const device::AnalogTypes& fallback) const {
    // Types is filled newest first, so front() holds the types last read.
    return Types.empty() ? fallback : Types.front();
}

device::TArxRecord DecodeStoredRecord(const history::RecordContent& content) {
    device::TArxRecord record;
    device::DecodeArchiveRecord(content.Words, content.Types, record);
    return record;
}

StoredListing ListStoredRecords(const history::ArchiveHistory& history,
                                history::SerialNumber serial, hours::HourSpan range) {
    const std::vector<history::StoredHour> stored = history.Records(serial, range);
    StoredListing listing;
    listing.NeverRead = history::NeverRead(stored, range);
    // Walks the history's list backwards so that the listing comes out newest first.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        const history::ArchiveHour& hour = it->Entry;
        if (!hour.Record) {
            ++listing.NoRecordHours;
            continue;
        }
        listing.Records.push_back(DecodeStoredRecord(*hour.Record));
        listing.Types.push_back(hour.Record->Types);
        listing.FullScales.push_back(hour.Record->FullScale);
        listing.Hours.push_back(hour.Hour);
    }
    return listing;
}

} // namespace kt41::service
