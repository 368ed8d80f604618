/*
 * Checks each value a store reads or writes against the inclusive range of its kind, and raises
 * HistoryError (BadValue) naming the file when it falls outside. Texts from a file are rebuilt one
 * UTF-8 character at a time, so only well-formed characters that are not controls are kept. Rows
 * are decoded through RowColumns at fixed offsets from a first column. Read states and snapshot
 * kinds go to and from their stored names through one switch each, so a name that is written reads
 * back as the same value.
 */
#include "StoredValues.h"

#include "HistoryError.h"

#include <algorithm>
#include <limits>

namespace kt41::history {

namespace {

struct Range {
    std::int64_t Low;
    std::int64_t High;
    const char* Name;
};

Range RangeOf(StoredValue kind) {
    switch (kind) {
    case StoredValue::Hour:
        return {kFirstStoredHour, kLastStoredHour, "hour"};
    case StoredValue::Serial:
        return {0, std::numeric_limits<SerialNumber>::max(), "serial number"};
    case StoredValue::Word:
        return {0, 0xFFFF, "record word"};
    case StoredValue::InputType:
        return {0, 0xFF, "input type"};
    case StoredValue::Time:
        return {0, kLastStoredTime, "time"};
    case StoredValue::ReadId:
        return {1, std::numeric_limits<std::int64_t>::max(), "read id"};
    case StoredValue::Count:
        return {0, std::numeric_limits<int>::max(), "count"};
    case StoredValue::Address:
        return {0, 0xFF, "address"};
    case StoredValue::Flag:
        return {0, 1, "flag"};
    }
    // A kind outside the switch gets the range 0..0, so only zero passes.
    return {0, 0, "value"};
}

// The UTF-8 character that starts at text[at]: its length in bytes (0 when
// no well-formed character starts there) and whether it is a control
// character (C0, DEL or C1).
struct Character {
    std::size_t Length = 0;
    bool Control = false;
};

// The caller keeps at below text.size(), because the lead byte is read without a check. A lead of
// 0x80 to 0xBF (a lone continuation byte) or of 0xF8 and up gives length 0.
Character CharacterAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[at + k]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        return {1, lead < 0x20 || lead == 0x7F};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        lowest = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    // The mask keeps the lead's payload bits: 5 for two bytes, 4 for three, 3 for four. For C3 A9
    // the code is 3 << 6 | 0x29 = 0xE9.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return {};
        }
        code = code << 6 | (byte(k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // An overlong form falls below the lowest code of its length: C0 80 decodes to 0, which is
    // below 0x80.
    if (code < lowest || code > 0x10FFFF || surrogate) {
        return {};
    }
    // A code of two or more bytes is at least 0x80, so this marks only the C1 codes (0x80 to
    // 0x9F), such as C2 85, as control.
    return {length, code <= 0x9F};
}

} // namespace

std::int64_t Checked(std::int64_t value, StoredValue kind, const std::string& path) {
    const Range range = RangeOf(kind);
    // Both ends are inclusive. A record word of 65536 is refused as "record word 65536 out of
    // range".
    if (value < range.Low || value > range.High) {
        throw HistoryError(HistoryFault::BadValue, path,
                           std::string(range.Name) + " " + std::to_string(value) + " out of range");
    }
    return value;
}

HourSpan CheckedSpan(std::int64_t first, std::int64_t last, const std::string& path) {
    const HourSpan span{Checked(first, StoredValue::Hour, path),
                        Checked(last, StoredValue::Hour, path)};
    // A one-hour span (first == last) passes. A span with first > last is refused only after both
    // ends have passed their range checks.
    if (span.Empty()) {
        throw HistoryError(HistoryFault::BadValue, path,
                           "hours " + std::to_string(first) + ".." + std::to_string(last));
    }
    return span;
}

std::string PrintableText(const std::string& text) {
    std::string printable;
    // The length is tested before each character is added, so the text stops at the first
    // character that starts at or past kLongestStoredText bytes.
    for (std::size_t at = 0; at < text.size() && printable.size() < kLongestStoredText;) {
        const Character c = CharacterAt(text, at);
        if (c.Length == 0 || c.Control) {
            printable += '?';
            // A malformed byte advances one byte, and a control character advances its whole
            // length. C2 85 gives one "?", while E2 82 cut off at the end of the text gives two.
            at += std::max<std::size_t>(1, c.Length);
        } else {
            printable.append(text, at, c.Length);
            at += c.Length;
        }
    }
    return printable;
}

// Column first is the found flag, where 0 means no record. Words follow from first + 1 and input
// types from first + 19, in the order kContentColumns lists them.
std::optional<RecordContent> ContentOf(const RowColumns& row, int first) {
    if (row.Integer(first, StoredValue::Flag) == 0) {
        return std::nullopt;
    }
    RecordContent content;
    for (std::size_t w = 0; w < content.Words.size(); ++w) {
        content.Words[w] = std::uint16_t(row.Integer(first + 1 + int(w), StoredValue::Word));
    }
    for (std::size_t i = 0; i < content.Types.size(); ++i) {
        content.Types[i] = std::uint8_t(row.Integer(first + 19 + int(i), StoredValue::InputType));
    }
    FullScales scales{};
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const int column = first + kFirstFullScaleColumn + int(i);
        // The first null full scale returns the content with FullScale unset, so a partial set of
        // scales is never kept. With kContentColumnsBefore4 the first of them is already NULL.
        if (row.IsNull(column)) {
            return content;
        }
        scales[i] = std::uint16_t(row.Integer(column, StoredValue::Word));
    }
    content.FullScale = scales;
    return content;
}

ControllerIdentity ControllerOf(const RowColumns& row, int first) {
    ControllerIdentity c;
    c.Serial = SerialNumber(row.Integer(first, StoredValue::Serial));
    c.Model = std::uint16_t(row.Integer(first + 1, StoredValue::Word));
    c.Version = std::uint16_t(row.Integer(first + 2, StoredValue::Word));
    // The port comes from the file, so control characters and malformed bytes in it become "?".
    c.Port = PrintableText(row.Text(first + 3));
    c.Address = int(row.Integer(first + 4, StoredValue::Address));
    return c;
}

const char* ReadStateName(ReadState state) {
    switch (state) {
    case ReadState::Running:
        return "running";
    case ReadState::Finished:
        return "finished";
    case ReadState::Stopped:
        return "stopped";
    }
    return "running";
}

ReadState ReadStateOf(const std::string& name, const std::string& path) {
    // Matching against ReadStateName keeps the two functions inverse. An unknown name is quoted
    // through PrintableText, so the message stays printable and bounded.
    for (const ReadState state : {ReadState::Running, ReadState::Finished, ReadState::Stopped}) {
        if (name == ReadStateName(state)) {
            return state;
        }
    }
    throw HistoryError(HistoryFault::BadValue, path, "read state " + PrintableText(name));
}

const char* SnapshotKindName(SnapshotKind kind) {
    switch (kind) {
    case SnapshotKind::Read:
        return "read";
    case SnapshotKind::Written:
        return "written";
    case SnapshotKind::Backup:
        return "backup";
    }
    return "read";
}

SnapshotKind SnapshotKindOf(const std::string& name, const std::string& path) {
    // An unknown name is refused the same way as in ReadStateOf.
    for (const SnapshotKind kind :
         {SnapshotKind::Read, SnapshotKind::Written, SnapshotKind::Backup}) {
        if (name == SnapshotKindName(kind)) {
            return kind;
        }
    }
    throw HistoryError(HistoryFault::BadValue, path, "snapshot kind " + PrintableText(name));
}

void CheckConfigurationSize(const std::string& configuration, const std::string& path) {
    // A configuration of exactly kLongestConfiguration bytes passes.
    if (configuration.size() > kLongestConfiguration) {
        throw HistoryError(HistoryFault::BadValue, path,
                           "configuration of " + std::to_string(configuration.size()) + " bytes");
    }
}

void CheckSiteTexts(const Site& site, const std::string& path) {
    // The first text longer than kLongestStoredText raises. A text of exactly that length passes.
    for (const std::string* text : {&site.Name, &site.Address, &site.Organisation}) {
        if (text->size() > kLongestStoredText) {
            throw HistoryError(HistoryFault::BadValue, path,
                               "site text of " + std::to_string(text->size()) + " bytes");
        }
    }
}

// Call this after every AddConflictVersion row has been added, because a count set earlier would
// miss the versions added later.
void CountConflictVersions(std::vector<ConflictHour>& conflicts) {
    for (ConflictHour& c : conflicts) {
        for (StoredHour& version : c.Versions) {
            version.Versions = int(c.Versions.size());
        }
    }
}

} // namespace kt41::history
