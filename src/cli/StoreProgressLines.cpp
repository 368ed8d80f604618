/*
 * Turns store-opening events into standard-error output. An event with nothing done gives a start
 * line for an upgrade or a whole-store check. Later events, on a terminal only, redraw a percent
 * line in place with a carriage return.
 */
#include "StoreProgressLines.h"

#include "catalogue/HistoryTexts.h"

#include <memory>

namespace kt41::cli {

history::StoreProgress StoreProgressLines(std::ostream& err, bool terminal, std::string location) {
    // Shared, so every copy of the returned callback sees the same last percent; -1 makes the
    // first progress event after a start line always draw.
    auto shown = std::make_shared<int>(-1); // the percent on the line
    return
        [&err, terminal, location = std::move(location), shown](const history::StoreEvent& event) {
            if (event.Done == 0) {
                err << "kt41ctl: "
                    << (event.What == history::StoreEvent::Kind::Upgrade
                            ? catalogue::UpgradeText(location, event.FromVersion, event.ToVersion,
                                                     event.FileBytes, event.EstimatedSeconds)
                            : catalogue::IntegrityCheckText(location, event.FileBytes,
                                                            event.EstimatedSeconds))
                    << '\n'
                    << std::flush;
                *shown = -1;
                return;
            }
            // Done is the share done from 0 to 1: 0.426 gives 42, so the line is redrawn only when
            // the whole percent changes, and reaching 1 ends it with a newline.
            const int percent = int(event.Done * 100);
            if (terminal && percent != *shown) {
                err << '\r' << catalogue::StoreProgressText(event.Done)
                    << (event.Done >= 1 ? "\n" : "") << std::flush;
                *shown = percent;
            }
        };
}

} // namespace kt41::cli
