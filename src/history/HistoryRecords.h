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

// The MaxVal of the 4-20 mA inputs 1..4 when the record was read: each input's
// value at 20 mA in hundredths of its unit, which a plot takes as 100 %.
using FullScales = std::array<std::uint16_t, 4>;

// What an hour's record holds. Two reads of an hour agree when their words and
// input types are equal: the full scales are the settings the record was
// scaled by, not part of what the controller recorded, so a record read again
// under other settings is the same record (it keeps the full scales it was
// first stored with; a record stored before they were kept takes the next
// read's).
struct RecordContent {
    RecordWords Words{};
    InputTypes Types{};
    // None for a record stored before the full scales were kept: its 4-20 mA
    // inputs are shown in their own units only, never in percent.
    std::optional<FullScales> FullScale;

    bool operator==(const RecordContent& other) const {
        return Words == other.Words && Types == other.Types;
    }
};

// One archive hour as the controller answered it: its record, or none
// ("no record": the controller holds nothing for that hour).
struct ArchiveHour {
    HourNumber Hour = 0;
    std::optional<RecordContent> Record;

    bool operator==(const ArchiveHour&) const = default;
};

// What storing an hour did to the history.
enum class StoreOutcome {
    New,        // the hour was never read before: new to the history
    Filled,     // a record for an hour stored before as "no record", which it
                // replaces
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
    int NewHours = 0; // hours the history held nothing for before (records
                      // and "no record" alike)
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

// --- configuration snapshots --------------------------------------------------

// A snapshot, numbered by the store; later snapshots have higher numbers.
using SnapshotId = std::int64_t;

// Why a configuration was stored.
enum class SnapshotKind {
    Read,    // read from the controller
    Written, // written to the controller in full (what was written)
    Backup,  // read from the controller just before a write replaced it
};

// A stored configuration without its content: what a list of them shows.
struct SnapshotHeader {
    SnapshotId Id = 0;
    SerialNumber Serial = 0;
    UnixTime TakenAt = 0; // when the computer read or wrote it
    SnapshotKind Kind = SnapshotKind::Read;
    std::string Port; // the line: a device path or tcp://host:port
    int Address = 0;  // the controller's network address
    std::string User; // the computer's user name
};

// A stored configuration: its header and the configuration itself, as the
// configuration file holds it (the store keeps the text and never reads it).
struct Snapshot {
    SnapshotHeader Header;
    std::string Configuration;
};

// --- sites -----------------------------------------------------------------------

// Where a controller is installed, as the service engineer names it.
struct Site {
    std::string Name;         // the object's name
    std::string Address;      // its postal address
    std::string Organisation; // who runs it

    bool operator==(const Site&) const = default;
};

} // namespace kt41::history
