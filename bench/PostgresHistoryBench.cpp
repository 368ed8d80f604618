/*
 * Fills an empty PostgreSQL database with the generated company in schema version 2 by server-side
 * SQL, reopens it so the store brings it up to date, and then times opening, queries, transfers
 * and concurrent writers against it. GenerateOnServer makes the bulk data, and StoreHours adds
 * smaller reads through the store's own read API. Each case runs through Measure and prints one
 * line. A count that differs from what a case expects throws std::runtime_error.
 */
#include "PostgresHistoryBench.h"

#include "history/PostgresConnection.h"
#include "history/PostgresHistory.h"
#include "history/PostgresSchema.h"
#include "history/SqliteHistory.h"
#include "service/HistoryTransfer.h"

#include <thread>

namespace kt41::bench {

namespace {

namespace fs = std::filesystem;

// The words of Record(hour, variant) as SQL of the column `hour` (the words
// are 16-bit: uint16(hour) is hour % 65536 for the hours generated).
std::string RecordColumnsSql(int variant) {
    // Record takes the words of uint16(hour); wrapping the column at 65536 keeps the SQL equal to
    // it for any hour the bench generates.
    const std::string h = "(hour % 65536)";
    return "1, 280, 1 + (hour % 24) * 256, 600 + " + h + " % 97 + " + std::to_string(variant) +
           ", 450 + " + h + " % 53, 215 + " + h + " % 11, 220, 40, (65536 - 35 + " + h +
           " % 5) % 65536, 650, 550, 45, 52, 57, 100, 0, CASE WHEN " + h +
           " % 500 = 0 THEN 4 ELSE 0 END, 0, 0, 1, 1, 0, 0";
}

// The company of `company` on the server in schema version 2, as
// GenerateVersion2 makes it in a file: the same reads and rows, made by SQL
// on the server. Returns the hours.
std::int64_t GenerateOnServer(PostgresConnection& db, const Company& company) {
    // The tables are made at version 2, so the later PostgresHistory open has a migration to time.
    MakePostgresSchemaOfVersion(db, 2);
    // With 5 years: 5 * (8760 + 6) = 43830 hours, of which 43830 / 192 = 228 whole eight-day
    // windows get reads.
    const HourNumber hours = HourNumber(company.Years) * (kYear + 6);
    const int windows = int(hours / kEightDays);
    const std::string n = std::to_string(company.Controllers);
    const std::string first = std::to_string(kFirstHour);
    const std::string eight = std::to_string(kEightDays);
    const std::string started = std::to_string(kStartedAt);
    // The same rule as Skipped in HistoryBenchCompany.h, so server and file companies miss the
    // same windows.
    const std::string skipped = "(c * 7 + w) % 53 = 0";
    // The windows and controllers of every read, with its id, hours and time.
    const std::string readsOf =
        "SELECT w, c, w * " + n + " + c + 1 AS id, " + std::to_string(kFirstSerial) +
        " + c AS serial, " + first + " + w * " + eight + " AS first_hour, " + first + " + w * " +
        eight + " + " + eight + " - 1 AS last_hour, " + started + " + (w + 1) * " + eight +
        " * 3600 AS at FROM generate_series(0, " + std::to_string(windows - 1) +
        ") AS w, generate_series(0, " + n + " - 1) AS c WHERE NOT " + skipped;
    // All inserts commit together.
    PostgresTransaction transaction(db);
    // Version 3842 is 0x0F02, the version StoreHours reports, so server rows and later reads name
    // the same firmware.
    db.Execute("INSERT INTO controllers SELECT " + std::to_string(kFirstSerial) +
               " + c, 4102, 3842, '/dev/ttyUSB0', 1 + c % 239, " + started + " + " + eight +
               " * 3600, " + started + " + " + std::to_string(hours) +
               " * 3600 FROM generate_series(0, " + n + " - 1) AS c");
    // Each read's id is w * controllers + c + 1, unique per window and controller. It is taken at
    // the end of its window (at) and lasts 60 seconds.
    db.Execute("INSERT INTO reads (id, serial, model, version, port, address, first_hour, "
               "last_hour, started_at, ended_at, state, hours, records, new_hours) "
               "SELECT id, serial, 4102, 3842, '/dev/ttyUSB0', 1 + c % 239, first_hour, "
               "last_hour, at, at + 60, 'finished', " +
               eight + ", 0, 0 FROM (" + readsOf + ") AS r");
    // Both the found and the read-again inserts fill this list, so its column order must match
    // RecordColumnsSql.
    const std::string columns =
        "serial, hour, found, w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, "
        "w15, w16, w17, input_type1, input_type2, input_type3, input_type4, first_read, "
        "first_read_at, last_read, last_read_at";
    // The same rule as NoRecord, applied per read hour.
    const std::string noRecord = "(hour + c) % 211 = 0";
    db.Execute("INSERT INTO records (" + columns + ") SELECT serial, hour, CASE WHEN " + noRecord +
               " THEN 0 ELSE 1 END, " + RecordColumnsSql(0).substr(3) +
               ", id, at, id, at FROM (SELECT r.*, hour FROM (" + readsOf +
               ") AS r, generate_series(r.first_hour, r.last_hour) AS hour) AS h WHERE NOT " +
               noRecord);
    // The hours the controller had no record for get a row with found = 0 and no words.
    db.Execute(
        "INSERT INTO records (serial, hour, found, first_read, first_read_at, last_read, "
        "last_read_at) SELECT serial, hour, 0, id, at, id, at FROM (SELECT r.*, hour FROM (" +
        readsOf + ") AS r, generate_series(r.first_hour, r.last_hour) AS hour) AS h WHERE " +
        noRecord);
    // The hours of the window before that a read gave otherwise.
    db.Execute("INSERT INTO records (" + columns + ") SELECT serial, hour, " + RecordColumnsSql(1) +
               ", id, at, id, at FROM (SELECT r.*, hour FROM (" + readsOf +
               ") AS r, generate_series(r.first_hour - " + eight +
               ", r.first_hour - 1) AS hour "
               "WHERE r.w > 0 AND NOT (c * 7 + w - 1) % 53 = 0) AS h "
               "WHERE (hour * 3 + c) % 997 = 0 AND NOT " +
               noRecord);
    // The reads were inserted with explicit ids, so the sequence is moved past them. Without this,
    // the next BeginRead would draw an id already taken.
    db.Execute("SELECT setval(pg_get_serial_sequence('reads', 'id'), max(id)) FROM reads");
    transaction.Commit();
    // Fresh statistics after the bulk load let the timed queries plan on the real table sizes.
    db.Execute("ANALYZE");
    // Read-again hours have two rows, so hours are counted as distinct (serial, hour) pairs.
    PostgresResult count = db.Run("SELECT count(DISTINCT (serial, hour)) FROM records");
    return count.Integer(0, 0, db.Uri());
}

// Stores `hours` hours of `serial` from `first` on as one read, a batch at a time.
void StoreHours(ArchiveHistory& store, SerialNumber serial, HourNumber first, int hours) {
    // One read spanning first .. first + hours - 1. Hours are stored newest first in batches of at
    // most 500; the last partial batch is sent when the loop reaches `first`.
    const ReadId read = store.BeginRead({serial, 4102, 0x0F02, "/dev/ttyUSB0", 1},
                                        {first, first + hours - 1}, kStartedAt);
    std::vector<TimedHour> batch;
    for (HourNumber hour = first + hours - 1; hour >= first; --hour) {
        batch.push_back({{hour, Record(hour)}, kStartedAt});
        if (batch.size() == 500 || hour == first) {
            store.StoreHours(read, batch);
            batch.clear();
        }
    }
    store.EndRead(read, ReadEnd::Finished, kStartedAt);
}

} // namespace

int BenchServer(const std::string& uri, const fs::path& folder, const Company& company) {
    {
        PostgresConnection db(uri);
        // The bench makes its own tables, so an existing store would mix with the generated one.
        if (!IdentifyPostgresStore(db).Empty) {
            std::fprintf(stderr, "postgres: the database must be empty\n");
            return 1;
        }
        const auto start = Clock::now();
        const std::int64_t hours = GenerateOnServer(db, company);
        Print("postgres-generate controllers=" + std::to_string(company.Controllers) +
              " hours=" + std::to_string(hours) + " measured_s=" + std::to_string(Seconds(start)));
    }
    {
        const auto start = Clock::now();
        // Opening at version 2 brings the schema up to date; the constructor's time is the
        // migration's.
        PostgresHistory migrated(uri);
        char text[128];
        std::snprintf(text, sizeof text, "postgres-migrate from=2 measured_s=%.2f goal_s=60",
                      Seconds(start));
        Print(text);
    }
    Print("postgres-open " + Timing(Measure([&](int) { PostgresHistory opened(uri); }), "0.050"));
    Print("postgres-open-list " +
          Timing(Measure([&](int) { PostgresHistory opened(uri, StoreAccess::List); }), "0.050"));

    const SerialNumber serial = kFirstSerial + 17;
    // Serial 10018's year 2022 lies wholly inside the generated five years.
    const HourSpan year{HourOf({2022, 1, 1, 0}), HourOf({2022, 1, 1, 0}) + kYear - 1};
    std::size_t listed = 0;
    const auto query = Measure([&](int) {
        PostgresHistory history(uri, StoreAccess::List);
        listed = history.Records(serial, year).size();
    });
    Print("postgres-query-year records=" + std::to_string(listed) + " " + Timing(query, "0.100"));

    std::size_t runs = 0;
    const auto list = Measure([&](int) {
        PostgresHistory history(uri, StoreAccess::List);
        runs = 0;
        for (const ControllerSummary& c : history.Controllers()) {
            const Coverage coverage = history.CoverageOf(c.Identity.Serial);
            // Sums every controller's covered runs and holes, so the listing cost covers each
            // controller's coverage query.
            runs += coverage.Covered.size() + coverage.Holes.size();
        }
    });
    Print("postgres-list runs=" + std::to_string(runs) + " " + Timing(list, "0.5"));

    // The first hour past all generated data plus eight days, so the hours stored below never meet
    // generated rows.
    const HourNumber later = kFirstHour + HourNumber(company.Years) * (kYear + 6) + kEightDays;
    // One visit: three controllers the server does not know, eight days each,
    // in a file per run made beforehand.
    const auto visit = [&](int run) {
        return folder / ("visit-" + std::to_string(run) + ".sqlite");
    };
    // The visit files are made before Measure, so the push time holds only the transfer. Serials
    // 90000 + run * 3 + c are new on each run, so every push moves 3 * 192 = 576 hours.
    for (int run = 0; run < kRuns; ++run) {
        SqliteHistory laptop(visit(run));
        for (int c = 0; c < 3; ++c) {
            StoreHours(laptop, 90000 + SerialNumber(run * 3 + c), later, kEightDays);
        }
    }
    const auto push = Measure([&](int run) {
        service::HistoryTransfer transfer(
            {service::TransferDirection::Push, {visit(run).string()}, {uri}, std::nullopt});
        while (!transfer.Done()) {
            transfer.Step();
        }
        if (transfer.Finish().Hours != 3 * kEightDays) {
            throw std::runtime_error("the push moved other than one visit");
        }
    });
    Print("postgres-push-visit hours=576 " + Timing(push, "1.0"));

    {
        PostgresHistory server(uri);
        // One year of serial 80000 on the server, for each pull run to copy into its own new file.
        StoreHours(server, 80000, later, kYear);
    }
    const auto pull = Measure([&](int run) {
        const fs::path file = folder / ("pull-" + std::to_string(run) + ".sqlite");
        service::HistoryTransfer transfer(
            {service::TransferDirection::Pull, {file.string()}, {uri}, SerialNumber(80000)});
        while (!transfer.Done()) {
            transfer.Step();
        }
        if (transfer.Finish().Hours != kYear) {
            throw std::runtime_error("the pull moved other than one year");
        }
    });
    Print("postgres-pull-year hours=8760 " + Timing(pull, "2.0"));

    // Eight programs store overlapping days of one controller at once.
    constexpr int kWriters = 8;
    std::size_t stored = 0;
    // Each run uses its own serial 70000 + run, so runs do not see one another's hours. Writer w
    // stores 192 hours from later + w * 24 over its own connection. The union is 192 + 7 * 24 =
    // 360 distinct hours. Overlapping hours carry the same Record(hour), so no conflict may
    // appear. The query span of 1000 hours holds all 360.
    const auto writers = Measure([&](int run) {
        const SerialNumber shared = 70000 + SerialNumber(run);
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w) {
            threads.emplace_back([&, w] {
                PostgresHistory history(uri);
                StoreHours(history, shared, later + w * 24, kEightDays);
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        PostgresHistory history(uri, StoreAccess::List);
        stored = history.Records(shared, {later, later + 1000}).size();
        if (stored != std::size_t(kEightDays + (kWriters - 1) * 24) ||
            !history.Conflicts(shared).empty()) {
            throw std::runtime_error("eight writers lost or doubled hours");
        }
    });
    Print("postgres-writers-8 hours=" + std::to_string(stored) + " lost=0 " + Timing(writers, "-"));
    return 0;
}

} // namespace kt41::bench
