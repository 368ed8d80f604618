#pragma once

#include "HistoryStore.h"
#include "history/ArchiveHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace kt41::service {

// A controller the history knows, with its site when one was given: what the
// history source's controller list and `kt41ctl history --list` show.
struct KnownController {
    history::ControllerSummary Summary;
    std::optional<history::Site> Site;
};

// The controllers of the history by serial number, rising, each with its
// site. HistoryError passes on.
std::vector<KnownController> ControllersWithSites(const history::ArchiveHistory& history);

// A site as one text: its name, address and organisation, those given, joined
// by ", " ("Котельная 3, ул. Лесная 5, ООО «Тепло»"); empty for none.
std::string SiteText(const std::optional<history::Site>& site);

// The site as the user typed it: blanks around each text dropped, control
// characters (line breaks, tabs) turned into blanks, so that a site stays one
// line of a listing.
history::Site CleanSite(history::Site site);

// Gives a controller its site (cleaned; all texts empty removes it), opening
// the store for storing. False with the reason in store.Fault().
bool SetSite(HistoryStore& store, history::SerialNumber serial, const history::Site& site);

} // namespace kt41::service
