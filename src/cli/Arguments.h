#pragma once

#include "service/ArchiveReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt41::cli {

enum class TCommand {
    Help,
    Read,
    Write,
    Show,
    Current,
    Archive,
    History,
    Clock,
    Diff,
    Scan,
    Conform
};

// What `kt41ctl history` lists, or --check: SQLite's whole check of the store;
// --site gives a controller its site.
enum class HistoryListing { Records, Controllers, Conflicts, Check, Configs, Events, Site };

// One kt41ctl invocation.
struct Arguments {
    TCommand Command = TCommand::Help;
    std::string Port;          // --port: a serial device or tcp://host:port
    int Address = 0;           // --address: the controller's network address
    std::uint32_t Baud = 9600; // --baud
    std::string File;          // read, archive: the -o file; write and show: the file argument
    bool Verbose = false;      // --verbose: the progress log on standard error
    service::ArchiveDate From; // archive: --from, the first day
    service::ArchiveDate To;   // archive: --to, the last day
    std::string Template;      // archive --template: the workbook template of -o FILE.xlsx
    int WatchSeconds = 0;      // current --watch: seconds between polls, 0 = poll once
    std::string Backup;        // write --backup: the controller's configuration before the write
    bool Force = false;        // write --force: write despite the checks that refuse the file
    int TimeoutMs = 0;         // --timeout: the response deadline of every exchange; 0 = default
    std::string OtherFile;     // diff: the second operand (File is the first)
    int First = 1;             // scan --first
    int Last = 239;            // scan --last
    std::vector<std::uint32_t> Bauds{9600, 19200}; // scan --baud: the speeds tried in turn
    bool Store = true;          // archive, read, write, diff: store what is read or written in
                                // the history (--no-store: not)
    std::string StoreFile;      // archive, read, write, diff, history --store: the history file;
                                // empty = the user's
    bool SinceLast = false;     // archive --since-last: from the newest stored hour up to now
    std::optional<int> MaxDays; // archive --max-days: --since-last reads at most the last N days
    HistoryListing Listing = HistoryListing::Records; // history: --list, --conflicts, or records
    std::optional<std::uint32_t> Serial;    // history --serial, --site: the controller's serial
    std::optional<std::string> SiteName;    // history --site: --name
    std::optional<std::string> SiteAddress; // --address
    std::optional<std::string> SiteOrganisation; // --org
    std::string Report;                          // conform --report: the check as an HTML page
    bool Yes = false;         // conform --yes: change the controller without asking
    bool SpeedChange = false; // conform --speed-change: the line speed rules too
};

// The bounds of --timeout, in milliseconds.
inline constexpr int kMinTimeoutMs = 100;
inline constexpr int kMaxTimeoutMs = 30000;

// The bounds of archive --max-days (ten years).
inline constexpr int kMaxCatchUpDays = 3650;

// The diff operand that stands for the controller on --port/--address.
inline constexpr std::string_view kDeviceOperand = "device";

// Either the arguments or the reason they are not a valid invocation.
struct ParseResult {
    std::optional<Arguments> Parsed;
    std::string Error;
};

// args: the command line without the program name.
ParseResult ParseArguments(const std::vector<std::string>& args);

extern const std::string_view kHelpText;

} // namespace kt41::cli
