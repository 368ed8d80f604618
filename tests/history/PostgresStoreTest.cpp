#include "HistoryFixture.h"
#include "support/PostgresServer.h"

#include "history/PostgresConnection.h"
#include "history/PostgresHistory.h"
#include "history/PostgresSchema.h"
#include "history/StoreSchema.h"
#include "history/StoredValues.h"

#include <thread>

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::PostgresServer;

namespace {

constexpr HourNumber kHour = 480000;
constexpr UnixTime kNow = 1735000000;

PostgresServer& Server() {
    return PostgresServer::Shared();
}

// What a database holds, to tell that a refusal changed nothing: its tables
// and views with their columns, and the version row when there is one.
std::string Contents(const std::string& uri) {
    PostgresConnection db(uri);
    const PostgresResult columns =
        db.Run("SELECT table_name || '.' || column_name FROM information_schema.columns "
               "WHERE table_schema = current_schema() ORDER BY 1");
    std::string text;
    for (int r = 0; r < columns.Rows(); ++r) {
        text += columns.Text(r, 0) + "\n";
    }
    if (text.find("store_version.version") != std::string::npos) {
        const PostgresResult row = db.Run("SELECT application, version FROM store_version");
        for (int r = 0; r < row.Rows(); ++r) {
            text += row.Text(r, 0) + " " + row.Text(r, 1) + "\n";
        }
    }
    return text;
}

// The content columns of a record before the full scales were kept.
constexpr const char* kVersion2Content =
    "found, w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15, w16, w17, "
    "input_type1, input_type2, input_type3, input_type4";

HistoryFault FaultOf(const std::function<void()>& call, std::string* text = nullptr) {
    try {
        call();
    } catch (const HistoryError& error) {
        if (text != nullptr) {
            *text = error.what();
        }
        return error.Fault();
    }
    return HistoryFault::Other;
}

} // namespace

TEST(PostgresStore, AnEmptyDatabaseGetsItsTablesOnceAndListsNothingBefore) {
    const std::string uri = Server().NewDatabase();
    std::string text;
    EXPECT_EQ(FaultOf([&] { PostgresHistory(uri, StoreAccess::List); }, &text),
              HistoryFault::NoStore);
    EXPECT_NE(text.find("kt41ctl history --init"), std::string::npos) << text;
    EXPECT_EQ(Contents(uri), "");

    EXPECT_EQ(PostgresHistory(uri).FoundVersion(), 0);
    const std::string made = Contents(uri);
    EXPECT_NE(made.find("kt41-archive-history " + std::to_string(kSchemaVersion)),
              std::string::npos)
        << made;
    // Opened again, by storing or listing: found up to date, left alone.
    EXPECT_EQ(PostgresHistory(uri).FoundVersion(), kSchemaVersion);
    EXPECT_TRUE(PostgresHistory(uri, StoreAccess::List).Controllers().empty());
    EXPECT_EQ(Contents(uri), made);
}

TEST(PostgresStore, ADatabaseThatIsNoHistoryOrNewerIsRefusedUnchanged) {
    struct Case {
        const char* name;
        std::string sql; // run as the owner in a database with the history's tables or none
        bool history;    // on a history's tables
        HistoryFault fault;
    };
    const Case cases[] = {
        {"another program's tables", "CREATE TABLE invoices (id integer)", false,
         HistoryFault::NotAStore},
        {"a view of another program", "CREATE VIEW answer AS SELECT 42 AS value", false,
         HistoryFault::NotAStore},
        {"a history with a table beside it", "CREATE TABLE notes (text text)", true,
         HistoryFault::NotAStore},
        {"another application's version row", "UPDATE store_version SET application = 'other'",
         true, HistoryFault::NotAStore},
        {"a newer history",
         "UPDATE store_version SET version = " + std::to_string(kSchemaVersion + 1), true,
         HistoryFault::NewerSchema},
        {"a history without its view", "DROP VIEW shown_records", true, HistoryFault::NotAStore},
    };
    for (const Case& c : cases) {
        const std::string uri = Server().NewDatabase();
        if (c.history) {
            PostgresHistory{uri};
        }
        PostgresConnection(uri).Execute(c.sql);
        const std::string before = Contents(uri);
        for (const StoreAccess access : {StoreAccess::Store, StoreAccess::List}) {
            std::string text;
            EXPECT_EQ(FaultOf([&] { PostgresHistory(uri, access); }, &text), c.fault) << c.name;
            EXPECT_NE(text.find("«" + uri + "»"), std::string::npos) << text;
        }
        EXPECT_EQ(Contents(uri), before) << c.name;
    }
}

TEST(PostgresStore, ConnectionFaultsAreToldInRussian) {
    const std::string database = PostgresServer::DatabaseOf(Server().NewDatabase());
    const std::string tcp = "postgresql://kt41_wrong@127.0.0.1:" + Server().Port() + "/" + database;
    struct Case {
        std::string uri;
        HistoryFault fault;
        const char* says;
    };
    const Case cases[] = {
        {Server().Uri(database, "kt41_wrong"), HistoryFault::WrongPassword, "не принял"},
        {tcp, HistoryFault::WrongPassword, "не принял"},
        {Server().Uri(database, "kt41_nopass"), HistoryFault::NoPassword, "требует пароль"},
        {Server().Uri("no_such_database"), HistoryFault::NoDatabase, "нет базы данных"},
        {"postgresql://kt41@127.0.0.1:1/" + database, HistoryFault::Unreachable, "недоступен"},
        {"postgresql://kt41@/x?host=/nonexistent", HistoryFault::Unreachable, "недоступен"},
        {"postgresql://kt41:secret@127.0.0.1/" + database, HistoryFault::PasswordInAddress,
         "~/.pgpass"},
        {"postgresql://kt41@127.0.0.1:notaport/x?nonsense=1", HistoryFault::BadAddress,
         "с ошибкой"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(FaultOf([&] { PostgresHistory(c.uri, StoreAccess::List); }, &text), c.fault)
            << c.uri;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << "a password is never shown: " << text;
    }
}

TEST(PostgresStore, AnOlderHistoryIsBroughtUpToDateWithItsSummaries) {
    const std::string uri = Server().NewDatabase();
    {
        PostgresConnection db(uri);
        MakePostgresSchemaOfVersion(db, 2);
        // Rows as version 2 stored them: a run of three hours, one of them read
        // with two records, and a lone hour.
        db.Execute("INSERT INTO controllers VALUES (7, 4102, 3842, '/dev/ttyUSB0', 1, 1000, 2000);"
                   "INSERT INTO reads (serial, model, version, port, address, first_hour, "
                   "last_hour, started_at, state) "
                   "VALUES (7, 4102, 3842, '/dev/ttyUSB0', 1, 10, 20, 1000, 'finished')");
        const auto insert = [&](int hour, int word) {
            std::string values = word < 0 ? "0" : "1";
            for (int k = 0; k < 22; ++k) {
                values += word < 0 ? ", NULL" : ", " + std::to_string(k < 18 ? word : 1);
            }
            db.Execute("INSERT INTO records (serial, hour, " + std::string(kVersion2Content) +
                       ", first_read, first_read_at, last_read, last_read_at) VALUES (7, " +
                       std::to_string(hour) + ", " + values + ", 1, 1000, 1, 1000)");
        };
        insert(10, 1);
        insert(11, 2);
        insert(11, 3);
        insert(12, -1);
        insert(20, 4);
    }
    std::string text;
    EXPECT_EQ(FaultOf([&] { PostgresHistory(uri, StoreAccess::List); }, &text),
              HistoryFault::OlderSchema);

    std::vector<StoreEvent> events;
    PostgresHistory history(uri, StoreAccess::Store,
                            [&](const StoreEvent& e) { events.push_back(e); });
    EXPECT_EQ(history.FoundVersion(), 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].FromVersion, 2);
    EXPECT_EQ(events[1].Done, 1.0);
    EXPECT_EQ(history.CoverageOf(7).Covered, (std::vector<HourSpan>{{10, 12}, {20, 20}}));
    ASSERT_EQ(history.Conflicts(std::nullopt).size(), 1u);
    EXPECT_EQ(history.Conflicts(7)[0].Hour, 11);
    EXPECT_TRUE(history.CheckIntegrity().Sound());
}

TEST(PostgresStore, AVersion3HistoryGetsSnapshotsSitesAndFullScales) {
    const std::string uri = Server().NewDatabase();
    {
        PostgresConnection db(uri);
        MakePostgresSchemaOfVersion(db, 3);
        std::string values = "1";
        for (int k = 0; k < 22; ++k) {
            values += ", " + std::to_string(k < 18 ? k : 1);
        }
        db.Execute("INSERT INTO controllers VALUES (7, 4102, 3842, '/dev/ttyUSB0', 1, 1000, 2000);"
                   "INSERT INTO reads (serial, model, version, port, address, first_hour, "
                   "last_hour, started_at, state) "
                   "VALUES (7, 4102, 3842, '/dev/ttyUSB0', 1, 10, 10, 1000, 'finished');"
                   "INSERT INTO covered_runs VALUES (7, 10, 10);"
                   "INSERT INTO records (serial, hour, " +
                   std::string(kVersion2Content) +
                   ", first_read, first_read_at, last_read, last_read_at) VALUES (7, 10, " +
                   values + ", 1, 1000, 1, 1000)");
    }
    EXPECT_EQ(FaultOf([&] { PostgresHistory(uri, StoreAccess::List); }), HistoryFault::OlderSchema);

    PostgresHistory history(uri);
    EXPECT_EQ(history.FoundVersion(), 3);
    std::vector<StoredHour> hours = history.Records(7, {10, 10});
    ASSERT_EQ(hours.size(), 1u);
    ASSERT_TRUE(hours[0].Entry.Record);
    EXPECT_FALSE(hours[0].Entry.Record->FullScale) << "kept unscaled until read again";
    RecordContent again = *hours[0].Entry.Record;
    again.FullScale = FullScales{160, 250, 100, 1200};
    const ReadId read = history.BeginRead(Controller(7), {10, 10}, kNow);
    EXPECT_EQ(history.StoreHour(read, {10, again}, kNow), StoreOutcome::Same);
    history.EndRead(read, ReadEnd::Finished, kNow);
    EXPECT_EQ(history.Records(7, {10, 10})[0].Entry.Record->FullScale, again.FullScale);

    const SnapshotId id =
        history.StoreSnapshot(Controller(7), SnapshotKind::Written, kNow, "", "x");
    EXPECT_EQ(history.SnapshotOf(id)->Configuration, "x");
    EXPECT_EQ(history.StoreSnapshot(Controller(7), SnapshotKind::Written, kNow, "", "x"), id)
        << "the same snapshot is stored once";
    history.SetSite(7, {"Котельная", "", ""});
    EXPECT_EQ(history.Sites().size(), 1u);
    EXPECT_TRUE(history.CheckIntegrity().Sound());
    EXPECT_EQ(PostgresHistory(uri, StoreAccess::List).FoundVersion(), kSchemaVersion);
}

TEST(PostgresStore, WritersStoringOneControllerAtOnceLoseAndDuplicateNothing) {
    const std::string uri = Server().NewDatabase();
    // Four programs read overlapping days of the same controller at once, two
    // of them of another content for the shared hours; each opens the empty
    // database itself.
    constexpr int kWriters = 4;
    std::vector<std::thread> writers;
    std::vector<std::string> failures(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            try {
                PostgresHistory history(uri);
                const HourNumber first = kHour + w * 24;
                const ReadId read = history.BeginRead(Controller(55), {first, first + 47}, kNow);
                for (HourNumber h = first + 47; h >= first; --h) {
                    history.StoreHour(read, {h, Content(int(h % 1000) + (w % 2) * 5000)}, kNow);
                }
                history.EndRead(read, ReadEnd::Finished, kNow + 1);
            } catch (const HistoryError& error) {
                failures[std::size_t(w)] = error.Detail();
            }
        });
    }
    for (std::thread& t : writers) {
        t.join();
    }
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
    PostgresHistory history(uri, StoreAccess::List);
    const std::vector<StoredHour> stored = history.Records(55, {kHour, kHour + 200});
    ASSERT_EQ(stored.size(), std::size_t(24 * (kWriters + 1)));
    // The hours two contents were read for hold both, once each.
    int conflicting = 0;
    for (const StoredHour& hour : stored) {
        const bool shared =
            hour.Entry.Hour >= kHour + 24 && hour.Entry.Hour < kHour + 24 * kWriters;
        EXPECT_EQ(hour.Versions, shared ? 2 : 1) << hour.Entry.Hour;
        conflicting += hour.Versions > 1 ? 1 : 0;
    }
    EXPECT_EQ(history.Conflicts(55).size(), std::size_t(conflicting));
    EXPECT_EQ(history.Reads(55).size(), std::size_t(kWriters));
    EXPECT_EQ(history.CoverageOf(55).Covered,
              (std::vector<HourSpan>{{kHour, kHour + 24 * (kWriters + 1) - 1}}));
    EXPECT_TRUE(history.CheckIntegrity().Sound());
}

TEST(PostgresStore, AServerGoneIsTheStoresErrorAndKeepsWhatWasStored) {
    const std::string uri = Server().NewDatabase();
    PostgresHistory history(uri);
    const ReadId read = history.BeginRead(Controller(9), {kHour, kHour + 9}, kNow);
    history.StoreHour(read, {kHour + 9, Content(1)}, kNow);
    Server().DropConnections(PostgresServer::DatabaseOf(uri));
    std::string text;
    EXPECT_EQ(FaultOf(
                  [&] {
                      history.StoreHour(read, {kHour + 8, Content(2)}, kNow);
                  },
                  &text),
              HistoryFault::ConnectionLost);
    EXPECT_NE(text.find("прервано"), std::string::npos) << text;
    EXPECT_EQ(PostgresHistory(uri, StoreAccess::List).Records(9, {kHour, kHour + 9}).size(), 1u);
}
