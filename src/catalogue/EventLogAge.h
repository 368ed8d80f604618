#pragma once

#include <string>

namespace kt41::catalogue {

// Whether the event log of the readings page shows the events active now or
// the last known ones. A good poll rebuilds the log and makes it current; a
// failed poll leaves its rows, which from then on are the state at the time
// of the last good poll, until the next good poll. An emptied log (the page
// shown anew) is neither.
class TEventLogAge {
public:
    void Cleared();
    // The log was rebuilt by a good poll whose rows carry stamp.
    void Rebuilt(std::string stamp);
    void PollFailed();

    bool Stale() const { return stale_; }
    // While stale: "Нет ответа от прибора. Последнее известное состояние на "
    // and the stamp of the rows; empty otherwise.
    std::string Note() const;

private:
    std::string stamp_; // of the rows shown; empty: none from a poll
    bool stale_ = false;
};

} // namespace kt41::catalogue
