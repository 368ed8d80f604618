#pragma once

#include "ControllerSites.h"
#include "Session.h"

#include <array>
#include <string>
#include <vector>

// The rules of the archive page's "История" source beyond its controls
// (ArchivePageRules): the controller list's entries with their sites, the
// site form, the lists of stored configurations and of events as columns,
// and when a stored configuration may be compared or loaded.

namespace kt41::service {

// A controller list entry: "№ 12345, адрес 1, 13.12.2026", and " — " and
// its site when it has one (SiteText). `lastSeen` is the local date it was
// last seen on.
std::string ControllerListEntry(const KnownController& controller, int year, int month, int day);

// The site form's fields, in order: the object's name, its address, who runs it.
inline constexpr std::array<const char*, 3> kSiteFieldLabels{"Объект", "Адрес", "Организация"};
std::vector<std::string> SiteFields(const std::optional<history::Site>& site);
// The site the form's texts give (cleaned as SetSite cleans it); missing
// texts are empty.
history::Site SiteOfFields(const std::vector<std::string>& texts);
// The form's caption: "Объект прибора № 12345".
std::string SiteFormCaption(history::SerialNumber serial);

// A listing line (kt41ctl's, fields between tabs) as the columns a list shows.
std::vector<std::string> TabFields(const std::string& line);

// What may be done with the stored configuration picked.
struct SnapshotActions {
    // "Сравнить с текущей": the compare window, the snapshot against the
    // configuration the program holds, so only while it holds one.
    bool Compare = false;
    // "Загрузить": into the model as opening a file does, so exactly when the
    // window's "Открыть" is enabled.
    bool Load = false;

    bool operator==(const SnapshotActions&) const = default;
};
SnapshotActions SnapshotActionsOf(const SessionState& session, bool picked);

} // namespace kt41::service
