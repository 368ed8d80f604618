// The controller's hourly archive.
#include "ControllerRegisters.h"

#include <algorithm>

namespace kt41::sim {

namespace {

// The clock keeps two-digit years from 2000: no record is older.
constexpr int kFirstRecordYear = 2000;

} // namespace

// --- archive -------------------------------------------------------------------------

void ControllerRegisters::PlaceArchiveGaps() {
    // The archive has a few holes where the controller was without power: three
    // hours four days ago, one hour eleven days ago, most of a day nineteen
    // days ago (counted from the day the clock was started or set).
    const long long now = HourKey(ClockSeconds());
    const long long today = now - now % 24;
    gaps_ = {{today - 4 * 24 + 2, today - 4 * 24 + 4},
             {today - 11 * 24 + 13, today - 11 * 24 + 13},
             {today - 19 * 24 + 6, today - 19 * 24 + 25}};
}

bool ControllerRegisters::Gap(long long hourKey) const {
    const auto within = [&](const auto& g) { return hourKey >= g.first && hourKey <= g.second; };
    return std::any_of(gaps_.begin(), gaps_.end(), within) ||
           std::any_of(skippedHours_.begin(), skippedHours_.end(), within);
}

std::optional<ArchiveWords> ControllerRegisters::RecordAt(long long hourKey) const {
    if (const auto it = archiveOverrides_.find(hourKey); it != archiveOverrides_.end()) {
        return it->second;
    }
    // A record is written when its hour is over: the hour under way has none.
    const long long current = HourKey(ClockSeconds());
    const long long oldest = current - 24LL * setup_.ArchiveDays;
    const double t = double(hourKey) * 3600.0;
    const DateTime when = CivilOf(t);
    if (hourKey >= current || hourKey < oldest || Gap(hourKey) || when.Year < kFirstRecordYear) {
        return std::nullopt;
    }
    const PlantReading r = ReadPlant(Settings(), ManualInputs{}, t, setup_.Seed);
    // The record is laid out as the archive answer after its found word.
    std::array<std::uint16_t, 19> a{};
    using enum Layout;
    FieldOf(ArchiveAnswer, "Month").Set(a, when.Month);
    FieldOf(ArchiveAnswer, "Year").Set(a, when.Year % 100);
    FieldOf(ArchiveAnswer, "Hour").Set(a, when.Hour);
    FieldOf(ArchiveAnswer, "Day").Set(a, when.Day);
    for (int k = 1; k <= 6; ++k) {
        FieldOf(ArchiveAnswer, "T", k).Set(a, r.Temperature[std::size_t(k - 1)]);
    }
    FieldOf(ArchiveAnswer, "SetPoint", 1).Set(a, r.SetPoint[0]);
    FieldOf(ArchiveAnswer, "SetPoint", 2).Set(a, r.SetPoint[1]);
    for (int k = 1; k <= 4; ++k) {
        FieldOf(ArchiveAnswer, "P", k).Set(a, r.Analog[std::size_t(k - 1)]);
    }
    for (int k = 0; k < 4; ++k) {
        FieldOf(ArchiveAnswer, "Events", k).Set(a, r.Events[std::size_t(k)]);
    }
    ArchiveWords w{};
    std::copy(a.begin() + 1, a.end(), w.begin());
    // A contour switched off by the user is a standing state of the
    // configuration, not something that happened in that hour: the archive
    // leaves it out, so that the hours with events stand out.
    w[17] &= std::uint16_t(~0xF000u);
    // What happened in the past: a restart after each outage, and now and then
    // a dry-running pump, a pump stop with switch-over, a feed timeout or a
    // configuration change.
    if (Gap(hourKey - 1)) {
        w[16] |= 1u << 15;
    }
    const double roll = (Noise(setup_.Seed, 99, hourKey) + 1.0) / 2.0;
    if (roll < 0.02) {
        w[14] |= 1u << 10; // dry-running sensor, contour 1
    } else if (roll < 0.03) {
        w[14] |= 1u << 14; // pump 1 of contour 1 stopped
        w[17] |= 1u << 5;  // pump group restart, contour 1
    } else if (roll < 0.035) {
        w[14] |= 1u << 0; // feed pump timeout
    }
    if (hourKey % (24 * 9) == 10) {
        w[17] |= 1u << 0;
    }
    return w;
}

std::vector<std::uint16_t> ControllerRegisters::ArchiveAnswerWords() const {
    // Before any request the request block is zeros, no valid hour: the
    // answer is "no record" then, as for an hour without one.
    std::vector<std::uint16_t> w(EntryOf(Block::ArchiveAnswer).Count, 0);
    const DateTime hour = RequestedHour(Stored(Block::ArchiveRequest));
    if (!ValidCivil(hour, 1900, 9999)) {
        return w;
    }
    if (const auto record = RecordAt(HourKey(SecondsOf(hour)))) {
        w[0] = 1;
        std::copy(record->begin(), record->end(), w.begin() + 1);
    }
    return w;
}

std::optional<ArchiveWords> ControllerRegisters::ArchiveRecord(const DateTime& hour) const {
    return RecordAt(HourKey(SecondsOf(hour)));
}

void ControllerRegisters::SetArchiveRecord(const DateTime& hour,
                                           std::optional<ArchiveWords> words) {
    archiveOverrides_[HourKey(SecondsOf(hour))] = words;
}

} // namespace kt41::sim
