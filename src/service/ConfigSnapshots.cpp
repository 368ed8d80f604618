/*
 * Stores configuration snapshots in the archive history, loads them back into a model, and turns
 * command-line operands into stored snapshots. StoreSnapshot writes the model as
 * configuration-file text and passes it to the history through HistoryStore::Run; LoadSnapshot
 * parses that text back as opening a file would. An operand goes through three steps:
 * NamesSnapshot tells whether it is meant as a snapshot, ParseSnapshotReference turns it into a
 * SnapshotReference, and FindSnapshot looks it up in an ArchiveHistory. SnapshotLine and
 * SnapshotKindText format headers for listings.
 */
#include "ConfigSnapshots.h"

#include "catalogue/HistoryTexts.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"

#include <charconv>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kt41::service {

// Tries three sources in order: the password entry of the effective user, then $USER, then
// $LOGNAME. An empty variable counts as not set, and "?" is returned only when all three give
// nothing.
std::string ComputerUserName() {
    // The login's entry first: $USER may be anything the caller set.
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    for (const char* variable : {"USER", "LOGNAME"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "?";
}

// The controller's identity joins the model's serial number, model and version with the port and
// address from the origin. Building the text is the only step that may throw here; a HistoryError
// from the store is caught inside Run and becomes nothing, with the reason in Fault().
std::optional<history::SnapshotId> StoreSnapshot(HistoryStore& store, const device::TKT41& model,
                                                 history::SnapshotKind kind,
                                                 const SnapshotOrigin& origin, std::time_t when) {
    const history::ControllerIdentity controller{model.ParamDevice.SerialNumber,
                                                 model.ParamDevice.Model, model.ParamDevice.Version,
                                                 origin.Port, origin.Address};
    std::string text;
    try {
        text = config_file::ConfigurationText(model);
    } catch (const std::exception&) {
        return std::nullopt; // no memory for the text: nothing is stored
    }
    return store.Run([&](history::ArchiveHistory& history) {
        return history.StoreSnapshot(controller, kind, hours::UnixTime(when), origin.User, text);
    });
}

// *why is set only on failure and only when the caller passes a place for it.
bool LoadSnapshot(const history::Snapshot& snapshot, device::TKT41& model, std::string* why) {
    config_file::LoadReport report;
    const bool loaded = config_file::LoadFromText(model, snapshot.Configuration, &report);
    if (!loaded && why != nullptr) {
        *why = report.Why;
    }
    return loaded;
}

namespace {

// NamesSnapshot and ParseSnapshotReference both compare against this prefix, so the two agree on
// what counts as a snapshot operand.
constexpr std::string_view kPrefix = "store:";

// A whole decimal number of `text`; nothing for anything else.
template <class Number>
std::optional<Number> DecimalOf(std::string_view text) {
    Number value{};
    if (text.empty()) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Checks February against the Gregorian leap rule. For example, 2024-02-29 and 2000-02-29 pass,
// while 2026-02-29 and 1900-02-29 fail. Years are limited to 1970..9999.
bool ValidDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

// Every parse failure goes through here, so the caller gets one message in Russian that shows all
// three accepted forms.
std::optional<SnapshotReference> Malformed(std::string_view operand, std::string* why) {
    if (why != nullptr) {
        *why = "«" + std::string(operand) +
               "»: сохранённая настройка называется store:N@latest, store:N@ГГГГ-ММ-ДД или "
               "store:N#номер";
    }
    return std::nullopt;
}

} // namespace

// substr clamps to the operand's length, so a shorter operand such as "store" is compared whole
// and gives false.
bool NamesSnapshot(std::string_view operand) {
    return operand.substr(0, kPrefix.size()) == kPrefix;
}

// Tracing "store:01234@2026-12-11": rest becomes "01234@2026-12-11", mark is 5, the serial is
// 1234, and pick is "2026-12-11", which gives Pick::Day for 2026, 12, 11. "store:7#0" is rejected
// because numbers start at 1.
std::optional<SnapshotReference> ParseSnapshotReference(std::string_view operand,
                                                        std::string* why) {
    if (!NamesSnapshot(operand)) {
        return Malformed(operand, why);
    }
    const std::string_view rest = operand.substr(kPrefix.size());
    const std::size_t mark = rest.find_first_of("@#");
    if (mark == std::string_view::npos) {
        return Malformed(operand, why);
    }
    const auto serial = DecimalOf<history::SerialNumber>(rest.substr(0, mark));
    // from_chars on a signed type would accept a leading '-', so a digits-only check is made as
    // well.
    if (!serial || rest.substr(0, mark).find_first_not_of("0123456789") != std::string_view::npos) {
        return Malformed(operand, why);
    }
    SnapshotReference reference;
    reference.Serial = *serial;
    const std::string_view pick = rest.substr(mark + 1);
    if (rest[mark] == '#') {
        const auto id = DecimalOf<history::SnapshotId>(pick);
        if (!id || *id < 1 || pick.find_first_not_of("0123456789") != std::string_view::npos) {
            return Malformed(operand, why);
        }
        reference.By = SnapshotReference::Pick::Id;
        reference.Id = *id;
        return reference;
    }
    // Pick::Latest is the default of a new reference, so only the serial needs to be set.
    if (pick == "latest") {
        return reference;
    }
    // YYYY-MM-DD, digits only.
    if (pick.size() != 10 || pick[4] != '-' || pick[7] != '-') {
        return Malformed(operand, why);
    }
    const auto year = DecimalOf<int>(pick.substr(0, 4));
    const auto month = DecimalOf<int>(pick.substr(5, 2));
    const auto day = DecimalOf<int>(pick.substr(8, 2));
    // The character check rejects anything other than digits and dashes. A dash inside a field
    // (for example "--1") parses as a negative number, which ValidDate then rejects.
    if (!year || !month || !day ||
        pick.find_first_not_of("0123456789-") != std::string_view::npos ||
        !ValidDate(*year, *month, *day)) {
        return Malformed(operand, why);
    }
    reference.By = SnapshotReference::Pick::Day;
    reference.Year = *year;
    reference.Month = *month;
    reference.Day = *day;
    return reference;
}

// When picking by number, the snapshot's own serial must match the reference, so a number that
// belongs to another controller is treated as not found.
std::optional<history::Snapshot> FindSnapshot(const history::ArchiveHistory& history,
                                              const SnapshotReference& reference) {
    if (reference.By == SnapshotReference::Pick::Id) {
        std::optional<history::Snapshot> snapshot = history.SnapshotOf(reference.Id);
        if (!snapshot || snapshot->Header.Serial != reference.Serial) {
            return std::nullopt;
        }
        return snapshot;
    }
    for (const history::SnapshotHeader& header : history.Snapshots(reference.Serial)) {
        // Under Pick::Latest the day filter is skipped, so the first header returned is taken.
        // Under Pick::Day the time it was taken is compared to the reference as a local calendar
        // date.
        if (reference.By == SnapshotReference::Pick::Day) {
            const std::time_t t = std::time_t(header.TakenAt);
            std::tm local{};
            localtime_r(&t, &local);
            if (local.tm_year + 1900 != reference.Year || local.tm_mon + 1 != reference.Month ||
                local.tm_mday != reference.Day) {
                continue;
            }
        }
        // Newest first: the first that fits.
        return history.SnapshotOf(header.Id);
    }
    return std::nullopt;
}

std::string SnapshotKindText(history::SnapshotKind kind) {
    switch (kind) {
    case history::SnapshotKind::Read:
        return catalogue::kSnapshotReadText;
    case history::SnapshotKind::Written:
        return catalogue::kSnapshotWrittenText;
    case history::SnapshotKind::Backup:
        return catalogue::kSnapshotBackupText;
    }
    // Reached only for a value outside the three enumerators, which is shown as a read.
    return catalogue::kSnapshotReadText;
}

// The fields are joined by tabs so that TabFields can split the line back into list columns.
std::string SnapshotLine(const history::SnapshotHeader& header) {
    return "#" + std::to_string(header.Id) + '\t' + catalogue::LocalSecondsText(header.TakenAt) +
           '\t' + SnapshotKindText(header.Kind) + '\t' + header.Port + '\t' +
           std::to_string(header.Address) + '\t' + header.User;
}

} // namespace kt41::service
