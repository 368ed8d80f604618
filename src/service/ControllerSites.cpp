/*
 * Gathers the controllers the history knows together with their sites, formats a site as one line
 * of text, and cleans and stores sites the user typed. SetSite cleans the site with CleanSite
 * before passing it to the history through HistoryStore::Run.
 */
#include "ControllerSites.h"

#include <algorithm>
#include <map>

namespace kt41::service {

std::vector<KnownController> ControllersWithSites(const history::ArchiveHistory& history) {
    // Indexing the sites by serial lets each controller find its site with a single lookup. If a
    // serial appears twice, emplace keeps the first site.
    std::map<history::SerialNumber, history::Site> sites;
    for (auto& [serial, site] : history.Sites()) {
        sites.emplace(serial, std::move(site));
    }
    std::vector<KnownController> controllers;
    for (history::ControllerSummary& summary : history.Controllers()) {
        KnownController& known = controllers.emplace_back();
        known.Summary = std::move(summary);
        // A controller with no site entry keeps Site empty.
        if (const auto site = sites.find(known.Summary.Identity.Serial); site != sites.end()) {
            known.Site = site->second;
        }
    }
    return controllers;
}

std::string SiteText(const std::optional<history::Site>& site) {
    std::string text;
    if (!site) {
        return text;
    }
    // Empty parts are skipped along with their separator. For example, Name "A", Address "" and
    // Organisation "C" give "A, C".
    for (const std::string* part : {&site->Name, &site->Address, &site->Organisation}) {
        if (!part->empty()) {
            text += (text.empty() ? "" : ", ") + *part;
        }
    }
    return text;
}

namespace {

// Control characters and DEL become blanks first, so that trimming also removes them at the ends.
// For example, "\tA\nB " becomes "A B". A text made only of blanks comes back empty.
std::string CleanText(std::string text) {
    for (char& c : text) {
        if ((unsigned char)c < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    const auto blank = [](char c) { return c == ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

history::Site CleanSite(history::Site site) {
    site.Name = CleanText(std::move(site.Name));
    site.Address = CleanText(std::move(site.Address));
    site.Organisation = CleanText(std::move(site.Organisation));
    return site;
}

bool SetSite(HistoryStore& store, history::SerialNumber serial, const history::Site& site) {
    const history::Site clean = CleanSite(site);
    // The query returns true only to have a value, so has_value() reports whether the history
    // accepted the site. A HistoryError leaves it empty.
    return store
        .Run([&](history::ArchiveHistory& history) {
            history.SetSite(serial, clean);
            return true;
        })
        .has_value();
}

} // namespace kt41::service
