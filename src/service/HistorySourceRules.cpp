/*
 * Builds the archive page's history-source texts and decisions from the service types: controller
 * list entries with their sites, the site form's fields and caption, the splitting of
 * tab-separated listing lines into columns, and which snapshot actions the session's command state
 * allows.
 */
#include "HistorySourceRules.h"

#include "catalogue/HistoryTexts.h"
#include "catalogue/ModelTexts.h"

namespace kt41::service {

std::string ControllerListEntry(const KnownController& controller, int year, int month, int day) {
    const history::ControllerIdentity& id = controller.Summary.Identity;
    std::string text = catalogue::ControllerEntryText(id.Serial, id.Address, year, month, day);
    if (const std::string site = SiteText(controller.Site); !site.empty()) {
        text += " — " + site;
    }
    return text;
}

std::vector<std::string> SiteFields(const std::optional<history::Site>& site) {
    if (!site) {
        // With no site, the form still gets one empty text per label.
        return std::vector<std::string>(kSiteFieldLabels.size());
    }
    return {site->Name, site->Address, site->Organisation};
}

history::Site SiteOfFields(const std::vector<std::string>& texts) {
    // An index beyond the given texts reads as empty, so a short or empty vector still gives a
    // site.
    const auto at = [&](std::size_t i) { return i < texts.size() ? texts[i] : std::string(); };
    return CleanSite({at(0), at(1), at(2)});
}

std::string SiteFormCaption(history::SerialNumber serial) {
    return "Объект прибора № " + catalogue::SerialNumberText(serial);
}

// Each tab ends a field, so "a\t\tb" gives {"a", "", "b"}, a trailing tab adds an empty last
// field, and an empty line gives one empty field. When no tab is found, the count npos − start
// makes substr take the rest of the line.
std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

SnapshotActions SnapshotActionsOf(const SessionState& session, bool picked) {
    const SessionCommands commands = CommandsOf(session);
    SnapshotActions actions;
    // Both actions need a picked snapshot as well as the matching command being available.
    actions.Compare = picked && commands.PagesShown;
    actions.Load = picked && commands.OpenFile;
    return actions;
}

} // namespace kt41::service
