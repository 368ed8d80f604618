#pragma once

#include "HistoryRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The ranges of what a store holds. Every value read from a file is checked
// against its range before anything is computed from it (a file may have been
// written by anyone), and every value stored is checked before it is written.

namespace kt41::history {

// The hours of the years a date of the programs can name, 1900 to 9999.
inline constexpr HourNumber kFirstStoredHour = -613608; // 1900-01-01 00:00
inline constexpr HourNumber kLastStoredHour = 70389527; // 9999-12-31 23:00
// Times of the computer's clock, 1970 to the end of 9999.
inline constexpr UnixTime kLastStoredTime = 253402300799;
// The longest text kept (a port's name); longer ones are cut.
inline constexpr std::size_t kLongestStoredText = 1024;

// What a value is, for the account of a refusal.
enum class StoredValue { Hour, Serial, Word, InputType, Time, ReadId, Count, Address, Flag };

// `value` when it lies in the range of its kind; else raises HistoryError
// (BadValue) for the file `path`.
std::int64_t Checked(std::int64_t value, StoredValue kind, const std::string& path);

// Both ends of a span of hours checked, and the span not reversed.
HourSpan CheckedSpan(std::int64_t first, std::int64_t last, const std::string& path);

// A text of the file for a terminal or a window: every control character and
// every byte that is not part of a UTF-8 character becomes "?", and a text
// longer than kLongestStoredText is cut.
std::string PrintableText(const std::string& text);

// The content columns of a record row, in the order ContentOf reads them.
inline constexpr const char* kContentColumns =
    "found, w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17, "
    "input_type1, input_type2, input_type3, input_type4, "
    "full_scale1, full_scale2, full_scale3, full_scale4";
// The same for a store listed at a version before the full scales were kept.
inline constexpr const char* kContentColumnsBefore4 =
    "found, w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17, "
    "input_type1, input_type2, input_type3, input_type4, NULL, NULL, NULL, NULL";
inline constexpr int kContentColumnCount = 1 + 18 + 4 + 4;
inline constexpr int kFirstFullScaleColumn = 1 + 18 + 4;

// A row's columns as a store gives them: by number, as an integer (checked
// for its kind's range) or as a text, and whether a column is null.
struct RowColumns {
    std::function<std::int64_t(int column, StoredValue kind)> Integer;
    std::function<std::string(int column)> Text;
    std::function<bool(int column)> IsNull;
};

// What a stored hour's row says, from column `first` on (kContentColumns):
// its record, or none for "no record". The full scales are there only when
// all four are.
std::optional<RecordContent> ContentOf(const RowColumns& row, int first);
// A controller as a row gives it from column `first` on: serial, model,
// version, port, address.
ControllerIdentity ControllerOf(const RowColumns& row, int first);
// A read's state as the stores keep it ("running", "finished", "stopped").
const char* ReadStateName(ReadState state);
ReadState ReadStateOf(const std::string& name, const std::string& path);
// A snapshot's kind as the stores keep it ("read", "written", "backup").
const char* SnapshotKindName(SnapshotKind kind);
SnapshotKind SnapshotKindOf(const std::string& name, const std::string& path);

// The longest configuration a snapshot holds: a configuration file is a few
// kilobytes, and anything far beyond is not one.
inline constexpr std::size_t kLongestConfiguration = 1 << 20;
// Raises HistoryError (BadValue) for a configuration longer than that.
void CheckConfigurationSize(const std::string& configuration, const std::string& path);
// Raises HistoryError (BadValue) for a site text longer than kLongestStoredText.
void CheckSiteTexts(const Site& site, const std::string& path);

// One stored version of a conflicting hour, from a row of serial, hour, first
// read at, last read, last read at and the content from column 5; rows come
// by serial and hour, so a new hour starts a new entry.
template <class Row>
void AddConflictVersion(std::vector<ConflictHour>& conflicts, const Row& row) {
    const auto serial = SerialNumber(row(0, StoredValue::Serial));
    const HourNumber hour = row(1, StoredValue::Hour);
    if (conflicts.empty() || conflicts.back().Serial != serial || conflicts.back().Hour != hour) {
        conflicts.push_back({serial, hour, {}});
    }
    StoredHour& version = conflicts.back().Versions.emplace_back();
    version.Entry = {hour, row.Content(5)};
    version.FirstReadAt = row(2, StoredValue::Time);
    version.LastRead = row(3, StoredValue::ReadId);
    version.LastReadAt = row(4, StoredValue::Time);
}
// Tells each version how many its hour has.
void CountConflictVersions(std::vector<ConflictHour>& conflicts);

} // namespace kt41::history
