// kt41ctl history: the archive history's records of a controller, its
// controllers with what is covered and their sites, the hours read with
// different content, the configurations stored, the events of a period; and
// a controller's site.
#include "ArchiveCommand.h"
#include "ArchiveWorkbookOutput.h"
#include "Kt41Ctl.h"
#include "catalogue/ArchiveTexts.h"
#include "catalogue/CurrentReadingTexts.h"
#include "catalogue/HistoryTexts.h"
#include "catalogue/ModelTexts.h"
#include "service/ArchiveHours.h"
#include "service/ConfigSnapshots.h"
#include "service/ControllerSites.h"
#include "service/EventEpisodes.h"
#include "service/HistoryStore.h"
#include "service/OpenArchiveHistory.h"
#include "service/StoredListing.h"

#include <algorithm>

namespace kt41::cli {

namespace {

// "<TAB>kind<TAB>from - to<TAB>hours" under a controller or after a listing.
std::string SpanLine(const std::string& kind, const history::HourSpan& span) {
    // For example "пропуск", the span's text and its hour count, joined by tabs.
    return kind + '\t' + catalogue::HourSpanText(span) + '\t' + std::to_string(span.Count());
}

} // namespace

// Options that were not given become empty strings in the site. The serial is dereferenced without
// a check, so --site must come with one.
int Kt41Ctl::SetSite(const Arguments& a) {
    service::HistoryStore store(service::HistoryLocation{a.StoreFile});
    const history::Site site{a.SiteName.value_or(""), a.SiteAddress.value_or(""),
                             a.SiteOrganisation.value_or("")};
    if (!service::SetSite(store, *a.Serial, site)) {
        return Fail(store.Fault());
    }
    return kExitOk;
}

// The site, integrity, controller and conflict listings need no serial; the listings after the
// serial check (configurations, events and records) all need one.
int Kt41Ctl::ShowHistory(const Arguments& a) {
    if (a.Listing == HistoryListing::Site) {
        return SetSite(a);
    }
    // Listing only reads: a store not made yet has nothing to list, and
    // nothing is made or changed, in the file or beside it.
    const std::unique_ptr<history::ArchiveHistory> history =
        service::OpenArchiveHistory({a.StoreFile}, history::StoreAccess::List);

    // A sound store prints one line and exits OK; otherwise each damaged table gets its own error
    // line and the status is a failure.
    if (a.Listing == HistoryListing::Check) {
        const history::IntegrityReport report = history->CheckIntegrity();
        if (report.Sound()) {
            out_ << catalogue::kSoundStoreText << '\n';
            return kExitOk;
        }
        for (const std::string& table : report.DamagedTables) {
            Fail("журнал " + catalogue::QuotedLocation(history->Location()) + ": " +
                 catalogue::DamagedTableText(table));
        }
        return kExitFailure;
    }

    if (a.Listing == HistoryListing::Controllers) {
        for (const service::KnownController& known : service::ControllersWithSites(*history)) {
            const history::ControllerSummary& c = known.Summary;
            const history::ControllerIdentity& id = c.Identity;
            out_ << catalogue::SerialNumberText(id.Serial) << '\t' << id.Model << '\t'
                 << catalogue::FirmwareVersionText(id.Version) << '\t' << id.Address << '\t'
                 << id.Port << '\t' << catalogue::LocalTimeText(c.LastSeen) << '\t'
                 << service::SiteText(known.Site) << '\n';
            // Covered spans and holes come back as two lists; they are merged and sorted by first
            // hour so the lines under a controller alternate in time order.
            const history::Coverage coverage = history->CoverageOf(id.Serial);
            std::vector<std::pair<history::HourSpan, bool>> spans; // true: covered
            for (const history::HourSpan& span : coverage.Covered) {
                spans.emplace_back(span, true);
            }
            for (const history::HourSpan& span : coverage.Holes) {
                spans.emplace_back(span, false);
            }
            std::sort(spans.begin(), spans.end(),
                      [](const auto& x, const auto& y) { return x.first.First < y.first.First; });
            for (const auto& [span, covered] : spans) {
                out_ << '\t' << SpanLine(covered ? "прочитано" : "пропуск", span) << '\n';
            }
        }
        return kExitOk;
    }

    if (a.Listing == HistoryListing::Conflicts) {
        // The optional --serial is passed as given, so without it the conflicts of every
        // controller are listed.
        for (const history::ConflictHour& conflict : history->Conflicts(a.Serial)) {
            out_ << catalogue::SerialNumberText(conflict.Serial) << '\t'
                 << catalogue::HourText(conflict.Hour) << '\t'
                 << "вариантов: " << conflict.Versions.size() << '\n';
            // Each version as the listing shows a record, after when it was
            // last read; the first is the one shown.
            for (const history::StoredHour& version : conflict.Versions) {
                // A version without a record prints no line but is still counted in the
                // "вариантов" total above.
                if (!version.Entry.Record) {
                    continue;
                }
                const ArchiveRow row = catalogue::ArchiveRecordTexts(
                    service::DecodeStoredRecord(*version.Entry.Record), version.Entry.Record->Types,
                    ".", " ");
                out_ << '\t' << catalogue::LocalTimeText(version.LastReadAt) << '\t'
                     << ArchiveRowLine(row) << '\n';
            }
        }
        return kExitOk;
    }

    // An unknown serial is an error here, so an empty listing below never stands for a controller
    // the store does not know.
    const history::SerialNumber serial = *a.Serial;
    const auto controllers = history->Controllers();
    if (std::none_of(controllers.begin(), controllers.end(),
                     [&](const auto& c) { return c.Identity.Serial == serial; })) {
        return Fail("в журнале " + catalogue::QuotedLocation(history->Location()) +
                    " нет прибора № " + catalogue::SerialNumberText(serial));
    }
    if (a.Listing == HistoryListing::Configs) {
        for (const history::SnapshotHeader& header : history->Snapshots(serial)) {
            out_ << service::SnapshotLine(header) << '\n';
        }
        return kExitOk;
    }
    // Now can replace the clock; without it the local time is used. The days from --from to --to
    // are turned into an hour range against that time.
    const driver::CivilDateTime now = Now ? Now() : catalogue::LocalTimeNow();
    const history::HourSpan range = service::HoursOfDays(a.From, a.To, now);
    if (a.Listing == HistoryListing::Events) {
        for (const service::EventEpisode& episode :
             service::EventEpisodesOf(*history, serial, range)) {
            out_ << service::EventEpisodeLine(episode) << '\n';
        }
        return kExitOk;
    }
    const service::StoredListing listing = service::ListStoredRecords(*history, serial, range);
    const ArchiveRead read =
        ArchiveReadOf(listing, catalogue::SerialNumberText(serial), !a.File.empty());
    if (a.File.empty()) {
        for (const ArchiveRow& row : read.Rows) {
            out_ << ArchiveRowLine(row) << '\n';
        }
    } else {
        // As for a read: no record still gives a file (a CSV file of the header line).
        const std::string templateFile = IsWorkbookName(a.File) ? ArchiveTemplate(a) : "";
        std::string why;
        if (!SaveArchiveRecords(a.File, templateFile, read, why)) {
            return Fail("не удалось сохранить файл " + catalogue::QuotedLocation(a.File) +
                        (templateFile.empty()
                             ? ""
                             : " по шаблону " + catalogue::QuotedLocation(templateFile)) +
                        " (" + why + ")");
        }
    }
    // Then the hours never read, oldest first.
    for (const history::HourSpan& span : listing.NeverRead) {
        out_ << SpanLine("Пропуск", span) << '\n';
    }
    // No records is reported on standard error but still exits OK.
    if (read.Rows.empty()) {
        err_ << catalogue::kNoArchiveRecordsText << '\n';
    }
    return kExitOk;
}

} // namespace kt41::cli
