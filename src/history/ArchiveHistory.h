#pragma once

#include "HistoryRecords.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kt41::history {

// The archive history: every archive read of every controller, kept by serial
// number and hour. Its users (the archive page, kt41ctl) know only this
// interface; SqliteHistory keeps it in a file, and a server database could
// stand behind it as well.
//
// Merge rules: an hour read again with the same content is kept once; with a
// different record both are kept and the newer is shown (Conflicts lists such
// hours); "no record" never hides a stored record. Each stored hour is its own
// transaction: what a store call returned is kept whatever happens next.
//
// Every function raises HistoryError when the store fails (its text is for the
// user): a value in the store out of its range, a read id the store did not
// give out or a read already ended (the store was changed behind the
// program's back) included.
class ArchiveHistory {
public:
    virtual ~ArchiveHistory() = default;

    // Where the history is kept, for the settings dialog and the log.
    virtual std::string Location() const = 0;

    // Starts a read of `requested` from a controller; records the controller
    // (first and last seen, its model, version, port and address).
    virtual ReadId BeginRead(const ControllerIdentity& controller, HourSpan requested,
                             UnixTime startedAt) = 0;
    // Stores one hour the read got, for the read's controller.
    virtual StoreOutcome StoreHour(ReadId read, const ArchiveHour& hour, UnixTime readAt) = 0;
    virtual void EndRead(ReadId read, ReadEnd end, UnixTime endedAt) = 0;

    // The hours of `range` the history holds for a controller, rising; an hour
    // of the range that is missing was never read.
    virtual std::vector<StoredHour> Records(SerialNumber serial, HourSpan range) const = 0;
    // The newest hour with a record: a read of "what is missing" starts after
    // it. Hours stored as "no record" do not count, since the controller may
    // have written them since (the hour under way when the last read ran).
    virtual std::optional<HourNumber> NewestRecordHour(SerialNumber serial) const = 0;
    virtual std::vector<ControllerSummary> Controllers() const = 0;
    virtual Coverage CoverageOf(SerialNumber serial) const = 0;
    // Hours with more than one record, of one controller or (nullopt) of all.
    virtual std::vector<ConflictHour> Conflicts(std::optional<SerialNumber> serial) const = 0;
    // The reads of a controller, oldest first.
    virtual std::vector<ReadSummary> Reads(SerialNumber serial) const = 0;
    // The store's whole integrity check; it costs by the size of the store.
    virtual IntegrityReport CheckIntegrity() const = 0;

    // --- configuration snapshots ---------------------------------------------
    // Stores a configuration of a controller (its text as the configuration
    // file holds it); records the controller as BeginRead does. Its number.
    virtual SnapshotId StoreSnapshot(const ControllerIdentity& controller, SnapshotKind kind,
                                     UnixTime takenAt, const std::string& user,
                                     const std::string& configuration) = 0;
    // The snapshots of a controller, newest first (by time, then by number).
    virtual std::vector<SnapshotHeader> Snapshots(SerialNumber serial) const = 0;
    // One snapshot with its configuration; nothing for a number not stored.
    virtual std::optional<Snapshot> SnapshotOf(SnapshotId id) const = 0;

    // --- sites ---------------------------------------------------------------
    // The site of a controller; nothing when none was given.
    virtual std::optional<Site> SiteOf(SerialNumber serial) const = 0;
    // Gives a controller its site, replacing the one it had; a site with no
    // text at all removes it. The serial need not be known to the store yet.
    virtual void SetSite(SerialNumber serial, const Site& site) = 0;
    // Every site given, by serial number, rising.
    virtual std::vector<std::pair<SerialNumber, Site>> Sites() const = 0;
};

// The hours of `range` that `stored` (rising, as Records gives them) lacks:
// the hours never read.
std::vector<HourSpan> NeverRead(const std::vector<StoredHour>& stored, HourSpan range);

} // namespace kt41::history
