/*
 * Tracks whether the event log shows a live state or a last-known one, and builds the warning
 * shown while it is stale.
 */
#include "EventLogAge.h"

namespace kt41::catalogue {

void TEventLogAge::Cleared() {
    stamp_.clear();
    stale_ = false;
}

void TEventLogAge::Rebuilt(std::string stamp) {
    stamp_ = std::move(stamp);
    stale_ = false;
}

void TEventLogAge::PollFailed() {
    // After Cleared there is no stamp, so a failed poll then marks nothing stale.
    stale_ = !stamp_.empty();
}

std::string TEventLogAge::Note() const {
    if (!stale_) {
        return {};
    }
    return "Нет ответа от прибора. Последнее известное состояние на " + stamp_;
}

} // namespace kt41::catalogue
