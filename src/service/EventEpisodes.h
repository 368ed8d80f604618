#pragma once

#include "history/ArchiveHistory.h"

#include <string>
#include <vector>

namespace kt41::service {

// An event as the stored hours show it: from the first to the last hour of a
// run of consecutive hours whose records all report it. An event active
// across several hours is one episode; an hour without a record (never read,
// or "no record") ends a run, since nobody knows what happened in it.
struct EventEpisode {
    hours::HourNumber First = 0;
    hours::HourNumber Last = 0;
    int Word = 0; // the event's word 0..3 and bit 0..15 in the record
    int Bit = 0;
    std::string Text; // kind + ": " + description, from the event table

    int Hours() const { return int(Last - First + 1); }
    bool operator==(const EventEpisode&) const = default;
};

// The episodes of `stored` (rising, as ArchiveHistory::Records gives them),
// ordered by their first hour, then by word and bit.
std::vector<EventEpisode> EventEpisodes(const std::vector<history::StoredHour>& stored);

// The episodes of a controller's stored hours over `range`. HistoryError
// passes on.
std::vector<EventEpisode> EventEpisodesOf(const history::ArchiveHistory& history,
                                          history::SerialNumber serial, hours::HourSpan range);

// "dd.mm.yyyy hh:00<TAB>dd.mm.yyyy hh:00<TAB>hours<TAB>text": the first and the
// last hour of the episode, as `kt41ctl history --events` lists it.
std::string EventEpisodeLine(const EventEpisode& episode);

} // namespace kt41::service
