#pragma once

#include "hours/Hours.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The plain data the archive history keeps and gives back. Nothing here knows
// the device model: a record is its 18 raw words as the controller sent them,
// and the four input types that scale its 4-20 mA words.

namespace kt41::history {

// The hours the history keeps by, and when the computer read them.
using hours::CivilHour;
using hours::CivilHourOf;
using hours::GapsWithin;
using hours::HourNumber;
using hours::HourOf;
using hours::HourSpan;
using hours::SpansOf;
using hours::UnixTime;

using SerialNumber = std::uint32_t;
// A read, numbered by the store; later reads have higher numbers.
using ReadId = std::int64_t;

// The controller a read talks to, as its identity block and the connection
// give it.
struct ControllerIdentity {
    SerialNumber Serial = 0;
    std::uint16_t Model = 0;
    std::uint16_t Version = 0; // firmware version word: low byte "." high byte
    std::string Port;          // the line: a device path or tcp://host:port
    int Address = 0;           // the controller's network address
};

// The 18 words of an archive record: month/year, hour/day, T1..T6, the two
// set temperatures, the four 4-20 mA inputs and the four event words.
using RecordWords = std::array<std::uint16_t, 18>;
// The InputType of the 4-20 mA inputs 1..4 when the record was read (0
// position, 1 pressure, 2 flow): it says how their words are scaled.
using InputTypes = std::array<std::uint8_t, 4>;

// What an hour's record holds. Two reads of an hour agree when this is equal.
struct RecordContent {
    RecordWords Words{};
    InputTypes Types{};

    bool operator==(const RecordContent&) const = default;
};

// One archive hour as the controller answered it: its record, or none
// ("no record": the controller holds nothing for that hour).
struct ArchiveHour {
    HourNumber Hour = 0;
    std::optional<RecordContent> Record;

    bool operator==(const ArchiveHour&) const = default;
};

// An hour and when the computer read it.
struct TimedHour {
    ArchiveHour Hour;
    UnixTime ReadAt = 0;
};

// What storing an hour did to the history.
enum class StoreOutcome {
    New,        // the hour had no record before (never read, or "no record")
    Same,       // this content was already stored for the hour: kept once
    Conflict,   // the hour held a different record: both kept, this one shown
    KeptRecord, // "no record" for an hour whose record is stored: the record
                // stays (the controller has forgotten it, the history has not)
};

// An hour of the history: the content shown for it (the one most recently
// read) and how often it was read with other content.
struct StoredHour {
    ArchiveHour Entry;
    UnixTime FirstReadAt = 0; // when this content was first read
    UnixTime LastReadAt = 0;  // and last
    ReadId LastRead = 0;      // by which read, last
    int Versions = 1;         // different records stored for the hour (> 1: a conflict)
};

enum class ReadState { Running, Finished, Stopped };

// How a read ended: all hours asked for were read, or it stopped early (a
// cancel, a line fault).
enum class ReadEnd { Finished, Stopped };

struct ReadSummary {
    ReadId Id = 0;
    ControllerIdentity Controller;
    HourSpan Requested;
    UnixTime StartedAt = 0;
    std::optional<UnixTime> EndedAt; // none while running, or when the program
                                     // ended without ending the read
    ReadState State = ReadState::Running;
    int Hours = 0;    // hours answered and stored (records and "no record")
    int Records = 0;  // of them with a record
    int NewHours = 0; // hours the history did not hold a record for before
};

// A controller the history knows, as last seen.
struct ControllerSummary {
    ControllerIdentity Identity; // model, version, port and address of the last read
    UnixTime FirstSeen = 0;
    UnixTime LastSeen = 0;
};

// The hours of a controller the history knows something about (a record or
// "no record"), and the hours between them never read.
struct Coverage {
    std::vector<HourSpan> Covered;
    std::vector<HourSpan> Holes;
};

// An hour stored with different records, newest first (the first is shown).
struct ConflictHour {
    SerialNumber Serial = 0;
    HourNumber Hour = 0;
    std::vector<StoredHour> Versions;
};

// What SQLite's whole integrity check found in a store.
struct IntegrityReport {
    // The tables found damaged (a table's indexes count as the table); an
    // empty name stands for the rest of the file (its free pages, its schema).
    std::vector<std::string> DamagedTables;

    bool Sound() const { return DamagedTables.empty(); }
};

} // namespace kt41::history
