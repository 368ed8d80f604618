/*
 * Turns a controller's stored hourly records into event episodes: runs of consecutive hours in
 * which the same event bit stays set. Hours are walked in the order given, a map of open runs is
 * carried from one hour to the next, and each set bit either extends its run or starts a new
 * episode. EventEpisodeLine formats an episode for listings.
 */
#include "EventEpisodes.h"

#include "catalogue/EventTable.h"
#include "catalogue/HistoryTexts.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kt41::service {

namespace {

// The event words of a record: the last four of its 18.
constexpr std::size_t kFirstEventWord = 14;

} // namespace

std::vector<EventEpisode> EventEpisodes(const std::vector<history::StoredHour>& stored) {
    std::vector<EventEpisode> episodes;
    // The episodes under way, by word and bit, as indexes into `episodes`.
    std::map<std::pair<int, int>, std::size_t> open;
    std::optional<hours::HourNumber> previous;
    for (const history::StoredHour& hour : stored) {
        // Only an hour exactly one after the previous one continues runs. A gap, or the first
        // hour, starts every set bit afresh.
        const bool follows = previous && hour.Entry.Hour == *previous + 1;
        previous = hour.Entry.Hour;
        // Only bits set in this hour are carried over, so a bit that clears ends its run. If it
        // reappears later, it starts a new episode.
        std::map<std::pair<int, int>, std::size_t> still;
        // An hour without a record leaves `still` empty, which closes every run.
        if (hour.Entry.Record) {
            const auto& words = hour.Entry.Record->Words;
            for (int word = 0; word < catalogue::kEventWordCount; ++word) {
                const std::uint16_t bits = words[kFirstEventWord + std::size_t(word)];
                for (int bit = 0; bit < catalogue::kEventBitsPerWord; ++bit) {
                    if ((bits & (1u << bit)) == 0) {
                        continue;
                    }
                    const std::pair key{word, bit};
                    // For example, a bit set in hours 100, 101 and 102 but not 103 gives one
                    // episode from 100 to 102, whose Hours() is 3.
                    if (const auto run = open.find(key); follows && run != open.end()) {
                        episodes[run->second].Last = hour.Entry.Hour;
                        still.emplace(key, run->second);
                        continue;
                    }
                    const catalogue::TEventText& text = catalogue::EventText(word, bit);
                    EventEpisode& episode = episodes.emplace_back();
                    episode.First = episode.Last = hour.Entry.Hour;
                    episode.Word = word;
                    episode.Bit = bit;
                    episode.Text = std::string(text.Kind) + ": " + std::string(text.Description);
                    still.emplace(key, episodes.size() - 1);
                }
            }
        }
        open = std::move(still);
    }
    // Started in rising hours, and within an hour in word and bit order.
    return episodes;
}

std::vector<EventEpisode> EventEpisodesOf(const history::ArchiveHistory& history,
                                          history::SerialNumber serial, hours::HourSpan range) {
    return EventEpisodes(history.Records(serial, range));
}

// The hour count is Last − First + 1, so an episode of a single hour shows 1.
std::string EventEpisodeLine(const EventEpisode& episode) {
    return catalogue::HourText(episode.First) + '\t' + catalogue::HourText(episode.Last) + '\t' +
           std::to_string(episode.Hours()) + '\t' + episode.Text;
}

} // namespace kt41::service
