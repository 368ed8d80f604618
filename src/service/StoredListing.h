#pragma once

#include "device/BlockCodec.h"
#include "device/Records.h"
#include "history/ArchiveHistory.h"

#include <optional>
#include <vector>

namespace kt41::service {

// The history's records of a controller over a range, as a read gives them:
// decoded with the device codec, newest first, each with the input types that
// scaled it; and the hours of the range never read. The archive page's
// "Журнал" and `kt41ctl history` list it, and the export takes its records
// like a read's.
struct StoredListing {
    std::vector<device::TArxRecord> Records; // newest first
    std::vector<device::AnalogTypes> Types;  // of each record
    // The 4-20 mA inputs' full scales (MaxVal, hundredths of the unit) each
    // record was read with; none for a record stored before they were kept,
    // whose inputs are shown in their own units only. A plot and its tooltip
    // scale each record by its own, whatever the window's model holds.
    std::vector<std::optional<history::FullScales>> FullScales;
    std::vector<hours::HourNumber> Hours;   // the hour each record is stored under
    int NoRecordHours = 0;                  // hours the controller had no record for
    std::vector<hours::HourSpan> NeverRead; // rising

    // The input types that head the 4-20 mA columns: the newest record's
    // (the controller's settings as last read), or `fallback` with no record.
    device::AnalogTypes HeadingTypes(const device::AnalogTypes& fallback = {}) const;
};

// A stored record decoded with the input types it was read with.
device::TArxRecord DecodeStoredRecord(const history::RecordContent& content);

// Lists the history of `serial` over `range`. HistoryError passes on.
StoredListing ListStoredRecords(const history::ArchiveHistory& history,
                                history::SerialNumber serial, hours::HourSpan range);

} // namespace kt41::service
