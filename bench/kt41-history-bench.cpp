// kt41-history-bench: what the archive history costs at a service company's
// size, measured as whole operations on a store it generates: 200
// controllers read every eight days for five years (8.8 million hours), made
// in schema version 2 exactly as that program wrote it, then brought up to
// date once. Prints one line per case:
//   history-generate controllers=200 hours=<n> bytes=<file> measured_s=<time>
//   history-migrate from=2 bytes=<file> measured_s=<time> goal_s=60
//   history-open measured_s=<median> max_s=<slowest> goal_s=0.050
//   history-open-list measured_s=<median> max_s=<slowest> goal_s=0.050
//   history-query-year records=8760 measured_s=<median> max_s=<slowest> goal_s=0.100
//   history-list controllers=200 runs=<n> measured_s=<median> max_s=<slowest> goal_s=0.5
//   history-conflicts hours=<n> measured_s=<median> max_s=<slowest> goal_s=0.5
//   history-store-192 records=192 measured_s=<median> max_s=<slowest> goal_s=1.0
//   history-check bytes=<file> measured_s=<time>
// Each timed case but the generation, the migration and the check runs five
// times. No Qt: built beside kt41-bench, run by hand (it takes minutes and
// about 1 GB of disk).
#include "BenchArguments.h"
#include "HistoryBenchCompany.h"
#include "PostgresHistoryBench.h"
#include "history/SqliteConnection.h"
#include "history/SqliteHistory.h"
#include "history/StoreSchema.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kt41::bench;
namespace fs = std::filesystem;

// The store of `company` in schema version 2 as that program wrote it: its
// tables made by the program's own steps, and for every eight days, for every
// controller, a read of those days whose rows are what StoreHour wrote
// (newest hour first). The rows go in big transactions rather than one per
// hour, which changes nothing of what the file holds. Returns the hours.
std::int64_t GenerateVersion2(const fs::path& file, const Company& company) {
    SqliteConnection db(file, SqliteConnection::Mode::Create);
    // journal_mode answers with a row naming the mode now in use, so it goes through QueryText
    // rather than Execute; with WAL the data first lands in a separate -wal file beside the store.
    db.QueryText("PRAGMA journal_mode = WAL");
    // With syncs off a crash could lose the file, but the finished file holds the same rows; only
    // the generation gets faster.
    db.Execute("PRAGMA synchronous = OFF");
    // The schema steps and the first twenty windows share this one transaction, which the commit
    // below closes.
    db.Execute("BEGIN");
    MakeSchemaOfVersion(db, 2);
    // Each controller row gets the same fixed model 4102 and version 3842; ?2 is the address, ?3
    // first_seen, ?4 last_seen.
    SqliteStatement controller(
        db, "INSERT INTO controllers (serial, model, version, last_port, last_address, "
            "first_seen, last_seen) VALUES (?1, 4102, 3842, '/dev/ttyUSB0', ?2, ?3, ?4)");
    SqliteStatement read(db, "INSERT INTO reads (id, serial, model, version, port, address, "
                             "first_hour, last_hour, started_at, ended_at, state, hours, "
                             "records, new_hours) VALUES (?1, ?2, 4102, 3842, '/dev/ttyUSB0', "
                             "?3, ?4, ?5, ?6, ?7, 'finished', ?8, ?9, ?10)");
    // The statement has 29 parameters in column order: serial, hour and found as ?1 to ?3, w0..w17
    // as ?4 to ?21, the four input types as ?22 to ?25, and the first and last read with their
    // times as ?26 to ?29.
    std::string sql = "INSERT INTO records (serial, hour, found, w0, w1, w2, w3, w4, w5, w6, w7, "
                      "w8, w9, w10, w11, w12, w13, w14, w15, w16, w17, input_type1, input_type2, "
                      "input_type3, input_type4, first_read, first_read_at, last_read, "
                      "last_read_at) VALUES (?1, ?2, ?3";
    for (int k = 4; k <= 29; ++k) {
        sql += ", ?" + std::to_string(k);
    }
    SqliteStatement record(db, sql + ")");
    // Writes one records row. Without content, found is 0 and all 22 value columns are bound NULL,
    // so an hour that was asked for but had no record still leaves a row.
    const auto storeRow = [&](SerialNumber serial, HourNumber hour,
                              const std::optional<RecordContent>& content, std::int64_t readId,
                              UnixTime at) {
        record.Bind(1, std::int64_t(serial)).Bind(2, hour).Bind(3, std::int64_t(content ? 1 : 0));
        for (int w = 0; w < 18; ++w) {
            record.Bind(4 + w, content ? std::optional<std::int64_t>(content->Words[std::size_t(w)])
                                       : std::nullopt);
        }
        for (int t = 0; t < 4; ++t) {
            record.Bind(22 + t, content
                                    ? std::optional<std::int64_t>(content->Types[std::size_t(t)])
                                    : std::nullopt);
        }
        // The row's first and last read are both the read that writes it, at the same time.
        record.Bind(26, readId).Bind(27, at).Bind(28, readId).Bind(29, at).Run();
    };

    const HourNumber hours = HourNumber(company.Years) * (kYear + 6);
    // Integer division: a tail of the span shorter than kEightDays gets no window and no rows.
    const int windows = int(hours / kEightDays);
    // Read ids start at 1 and go up by one for each read actually made, in window order and,
    // within a window, controller order.
    std::int64_t readId = 0;
    std::int64_t stored = 0;
    for (int window = 0; window < windows; ++window) {
        const HourNumber first = kFirstHour + HourNumber(window) * kEightDays;
        const HourNumber last = first + kEightDays - 1;
        // The end of the window in seconds. For window 0, last + 1 - kFirstHour is kEightDays, so
        // at = kStartedAt + kEightDays * 3600.
        const UnixTime at = kStartedAt + (last + 1 - kFirstHour) * 3600;
        for (int c = 0; c < company.Controllers; ++c) {
            const SerialNumber serial = kFirstSerial + SerialNumber(c);
            // Controller rows are written only in window 0, before the skip test, so every
            // controller gets exactly one row even if its first window is skipped. The address 1 +
            // c % 239 runs 1..239 and wraps: controller 239 gets address 1 again.
            if (window == 0) {
                controller.Bind(1, std::int64_t(serial))
                    .Bind(2, std::int64_t(1 + c % 239))
                    .Bind(3, at)
                    .Bind(4, kStartedAt + hours * 3600)
                    .Run();
            }
            // A skipped window leaves no read row and no records for that controller.
            if (Skipped(c, window)) {
                continue;
            }
            ++readId;
            int records = 0;
            // Newest hour first. Every hour of the window gets a row, found or not, and `stored`
            // counts them all. The second records written below are not counted, so the returned
            // number is controllers' read windows times kEightDays.
            for (HourNumber hour = last; hour >= first; --hour) {
                const bool found = !NoRecord(hour, c);
                storeRow(serial, hour, found ? std::optional(Record(hour)) : std::nullopt, readId,
                         at);
                records += found;
                ++stored;
            }
            // The read row is written after its records so that `records` is known; `records` and
            // new_hours both take the count of found hours, and the read ends 60 seconds after it
            // starts.
            read.Bind(1, readId)
                .Bind(2, std::int64_t(serial))
                .Bind(3, std::int64_t(1 + c % 239))
                .Bind(4, first)
                .Bind(5, last)
                .Bind(6, at)
                .Bind(7, at + 60)
                .Bind(8, std::int64_t(kEightDays))
                .Bind(9, std::int64_t(records))
                .Bind(10, std::int64_t(records))
                .Run();
            // The hours of the window before that the controller gave
            // otherwise this time: a second record each.
            if (window > 0 && !Skipped(c, window - 1)) {
                // Runs oldest first over the previous window's hours. Those hours exist in the
                // store only when that window was read, hence the test above.
                for (HourNumber hour = first - kEightDays; hour < first; ++hour) {
                    if (ReadAgainOtherwise(hour, c) && !NoRecord(hour, c)) {
                        // The same serial and hour now have a second row with other content,
                        // written under the newer read.
                        storeRow(serial, hour, Record(hour, 1), readId, at);
                    }
                }
            }
        }
        // Windows 19, 39, 59 and so on end a batch; the final, shorter batch is closed by the
        // COMMIT after the loop.
        if (window % 20 == 19) {
            db.Execute("COMMIT; BEGIN");
        }
    }
    db.Execute("COMMIT");
    // The TRUNCATE checkpoint moves everything from the -wal file into the main file and empties
    // the -wal file. Without it, file_size and the copy in Bench would see a main file lacking
    // recent rows.
    db.QueryInteger("PRAGMA wal_checkpoint(TRUNCATE)");
    return stored;
}

constexpr const char* kUsage =
    "usage: kt41-history-bench [--controllers N] [--years Y] [--keep FOLDER]\n"
    "                          [--server postgresql://USER@HOST:PORT/EMPTYDB] [--help]\n"
    "\n"
    "Generates an archive history of N controllers (200) read every eight days\n"
    "for Y years (5) in schema version 2, as that program wrote it, brings it up\n"
    "to date once and measures the history on it; prints one line per case:\n"
    "  history-generate controllers=N hours=<n> bytes=<file> measured_s=<time>\n"
    "  history-migrate from=2 bytes=<file> measured_s=<time> goal_s=60\n"
    "  history-open measured_s=<median> max_s=<slowest> goal_s=0.050\n"
    "  history-open-list measured_s=<median> max_s=<slowest> goal_s=0.050\n"
    "  history-query-year records=8760 measured_s=<median> max_s=<slowest> goal_s=0.100\n"
    "  history-list controllers=N runs=<n> measured_s=<median> max_s=<slowest> goal_s=0.5\n"
    "  history-conflicts hours=<n> measured_s=<median> max_s=<slowest> goal_s=0.5\n"
    "  history-store-192 records=192 measured_s=<median> max_s=<slowest> goal_s=1.0\n"
    "  history-check bytes=<file> measured_s=<time>\n"
    "(opening for storing and for listing, one controller's year, the\n"
    "controllers with their runs as `kt41ctl history --list` lists them, every\n"
    "conflict, an eight-day read stored hour by hour with a synced commit each,\n"
    "SQLite's whole integrity check). The timed cases run five times. With\n"
    "--keep the store stays in FOLDER (archive.sqlite, migrated; its version 2\n"
    "as archive-v2.sqlite, reused when present), for timing kt41ctl by hand.\n"
    "It takes minutes and about 2 GB of disk. Exit status 0 when every case\n"
    "ran, 1 when one failed, 2 for an unknown argument.\n"
    "\n"
    "With --server the same company goes into the company history in that\n"
    "PostgreSQL database, which must be empty (made there in version 2 by SQL,\n"
    "then brought up to date), and the cases are the server's:\n"
    "  postgres-generate, postgres-migrate, postgres-open, postgres-open-list,\n"
    "  postgres-query-year, postgres-list (goals as above),\n"
    "  postgres-push-visit hours=576 ... goal_s=1.0 (3 controllers x 8 days)\n"
    "  postgres-pull-year hours=8760 ... goal_s=2.0 (into an empty file)\n"
    "  postgres-writers-8 hours=<n> lost=0 ... (eight writers, one controller)\n";

// Runs the cases in the order printed on archive.sqlite, a fresh copy of the version-2 store.
// Returns 0, or 1 when the integrity check fails.
int Bench(const fs::path& folder, const Company& company) {
    const fs::path version2 = folder / "archive-v2.sqlite";
    const fs::path file = folder / "archive.sqlite";
    // With --keep, an existing archive-v2.sqlite is reused and no history-generate line is
    // printed. A temporary folder is always new, so there it is always generated.
    if (!fs::exists(version2)) {
        const auto start = Clock::now();
        const std::int64_t hours = GenerateVersion2(version2, company);
        Print("history-generate controllers=" + std::to_string(company.Controllers) + " hours=" +
              std::to_string(hours) + " bytes=" + std::to_string(fs::file_size(version2)) +
              " measured_s=" + std::to_string(Seconds(start)));
    }
    // Every run starts the migration again from the untouched version-2 file.
    fs::copy_file(version2, file, fs::copy_options::overwrite_existing);
    {
        const auto start = Clock::now();
        // Opening the copy is what the migration line times. The time is taken before the closing
        // brace, so closing the store is not included. The bytes printed are those of the
        // version-2 file.
        SqliteHistory migrated(file);
        char text[160];
        std::snprintf(text, sizeof text,
                      "history-migrate from=2 bytes=%ju measured_s=%.2f goal_s=60",
                      std::uintmax_t(fs::file_size(version2)), Seconds(start));
        Print(text);
    }

    // Each of the timed runs both opens and closes the store inside the lambda: first with the
    // default access used for storing, then with List access.
    Print("history-open " + Timing(Measure([&](int) { SqliteHistory opened(file); }), "0.050"));
    Print("history-open-list " +
          Timing(Measure([&](int) { SqliteHistory opened(file, StoreAccess::List); }), "0.050"));

    // Controller 17 belongs to the generated company only when --controllers is at least 18.
    const SerialNumber serial = kFirstSerial + 17;
    // One calendar year of hours, both ends included: kYear hours starting at 2022-01-01 00:00.
    const HourSpan year{HourOf({2022, 1, 1, 0}), HourOf({2022, 1, 1, 0}) + kYear - 1};
    std::size_t listed = 0;
    // `listed` is overwritten each run, so the printed count is the last run's.
    const auto query = Measure([&](int) {
        SqliteHistory history(file, StoreAccess::List);
        listed = history.Records(serial, year).size();
    });
    Print("history-query-year records=" + std::to_string(listed) + " " + Timing(query, "0.100"));

    std::size_t runs = 0;
    std::size_t controllers = 0;
    const auto list = Measure([&](int) {
        SqliteHistory history(file, StoreAccess::List);
        // Reset inside each run; otherwise the printed total would add up all five runs.
        runs = 0;
        const std::vector<ControllerSummary> all = history.Controllers();
        controllers = all.size();
        for (const ControllerSummary& c : all) {
            const Coverage coverage = history.CoverageOf(c.Identity.Serial);
            // A controller's runs are its covered stretches plus its holes.
            runs += coverage.Covered.size() + coverage.Holes.size();
        }
    });
    Print("history-list controllers=" + std::to_string(controllers) +
          " runs=" + std::to_string(runs) + " " + Timing(list, "0.5"));

    std::size_t conflicts = 0;
    const auto conflicting = Measure([&](int) {
        SqliteHistory history(file, StoreAccess::List);
        // With no controller given, the count printed as hours= is the size of the whole conflict
        // list.
        conflicts = history.Conflicts(std::nullopt).size();
    });
    Print("history-conflicts hours=" + std::to_string(conflicts) + " " +
          Timing(conflicting, "0.5"));

    {
        // Opened once for storing, outside Measure, so only the reads themselves are timed.
        SqliteHistory history(file);
        // The generation's span plus ten windows, so no stored hour overlaps a generated one. Run
        // n uses the window starting at after + n * kEightDays; for example, run 2 starts two
        // windows later, so the five runs never overlap.
        const HourNumber after =
            kFirstHour + HourNumber(company.Years) * (kYear + 6) + 10 * kEightDays;
        const auto store = Measure([&](int run) {
            const HourNumber first = after + HourNumber(run) * kEightDays;
            // 0x0F02 is 3842, so model and version match the generated controller rows.
            const ReadId read = history.BeginRead({serial, 4102, 0x0F02, "/dev/ttyUSB0", 1},
                                                  {first, first + kEightDays - 1}, kStartedAt);
            for (HourNumber hour = first + kEightDays - 1; hour >= first; --hour) {
                history.StoreHour(read, {hour, Record(hour)}, kStartedAt);
            }
            history.EndRead(read, ReadEnd::Finished, kStartedAt);
        });
        Print("history-store-192 records=192 " + Timing(store, "1.0"));
    }

    {
        const auto start = Clock::now();
        // The check runs on the store after the migration and the stored reads.
        SqliteHistory history(file, StoreAccess::List);
        const IntegrityReport report = history.CheckIntegrity();
        // A damaged store ends the bench with status 1 and no history-check line.
        if (!report.Sound()) {
            std::fprintf(stderr, "history-check: the store is damaged\n");
            return 1;
        }
        Print("history-check bytes=" + std::to_string(fs::file_size(file)) +
              " measured_s=" + std::to_string(Seconds(start)));
    }
    return 0;
}

// Takes the bench's own options off the command line: true when they are
// well formed.
bool TakeOptions(int& argc, char** argv, Company& company, std::optional<fs::path>& keep,
                 std::optional<std::string>& server) {
    // `kept` compacts argv in place: every argument that is not one of these options stays, in
    // order, for HelpOrUnknownArgument.
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool number = arg == "--controllers" || arg == "--years";
        // An option is taken only when a value follows it. A trailing "--keep" stays in argv and
        // is judged later as an argument.
        if ((number || arg == "--keep" || arg == "--server") && k + 1 < argc) {
            const std::string value = argv[++k];
            if (arg == "--keep") {
                keep = value;
                continue;
            }
            if (arg == "--server") {
                server = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The whole value must be a number from 1 to 10000. For "12x", end points at 'x' and
            // the value is refused. An empty value parses to 0 and fails n < 1.
            if (*end != '\0' || n < 1 || n > 10000) {
                return false;
            }
            (arg == "--controllers" ? company.Controllers : company.Years) = int(n);
        } else {
            argv[kept++] = argv[k];
        }
    }
    // Only the first `kept` entries of argv count from here on.
    argc = kept;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Company company;
    std::optional<fs::path> keep;
    std::optional<std::string> server;
    // TakeOptions refuses only a bad number, hence this message, with exit status 2.
    if (!TakeOptions(argc, argv, company, keep, server)) {
        std::fprintf(stderr, "kt41-history-bench: a number from 1 to 10000 is needed\n%s", kUsage);
        return 2;
    }
    if (const auto status =
            kt41::bench::HelpOrUnknownArgument(argc, argv, "kt41-history-bench", kUsage)) {
        return *status;
    }
    fs::path folder;
    if (keep) {
        folder = *keep;
        fs::create_directories(folder);
    } else {
        // mkdtemp replaces the XXXXXX in place with a unique folder name and creates the folder,
        // so `pattern` names it afterwards.
        std::string pattern = (fs::temp_directory_path() / "kt41-history-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("kt41-history-bench: temporary folder");
            return 1;
        }
        folder = pattern;
    }
    // Stays 1 when the bench throws, so an exception always gives exit status 1.
    int status = 1;
    try {
        status = server ? BenchServer(*server, folder, company) : Bench(folder, company);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kt41-history-bench: %s\n", error.what());
    }
    // A temporary folder is removed even after a failure. A --keep folder keeps both stores.
    if (!keep) {
        fs::remove_all(folder);
    }
    return status;
}
