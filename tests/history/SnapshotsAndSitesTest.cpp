// What version 4 of the store adds: the full scales kept with each record,
// the configurations stored across visits, and the sites of controllers.
#include "HistoryFixture.h"

#include "history/StoreSchema.h"

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;
using kt41::testing::IntegrityCheck;

namespace {

class StoreVersion4 : public kt41::testing::HistoryFixture {
protected:
    // A store of version 3 as that program left it: controller 555 with one
    // finished read of hour 472000, which it stored with record Content(1).
    void MakeVersion3Store() {
        std::filesystem::create_directories(store_.parent_path());
        SqliteConnection old(store_, SqliteConnection::Mode::Create);
        MakeSchemaOfVersion(old, 3);
        const RecordContent c = Content(1);
        std::string words;
        for (const std::uint16_t w : c.Words) {
            words += std::to_string(w) + ", ";
        }
        old.Execute(R"sql(
INSERT INTO controllers VALUES (555, 4102, 3842, '/dev/ttyUSB0', 3, 1700000000, 1700000000);
INSERT INTO reads (id, serial, model, version, port, address, first_hour, last_hour, started_at,
                   ended_at, state, hours, records, new_hours)
VALUES (1, 555, 4102, 3842, '/dev/ttyUSB0', 3, 472000, 472000, 1700000000, 1700000060,
        'finished', 1, 1, 1);
INSERT INTO covered_runs VALUES (555, 472000, 472000);
INSERT INTO records VALUES (1, 555, 472000, 1, )sql" +
                    words + R"sql(1, 1, 0, 2, 1, 1700000001, 1, 1700000001);
)sql");
    }
};

constexpr FullScales kScales{160, 250, 100, 1200};

TEST_F(StoreVersion4, AVersion3StoreKeepsItsRecordsUnscaledUntilTheyAreReadAgain) {
    MakeVersion3Store();
    {
        // Listed as it is, a version 3 store has no full scales, snapshots or sites.
        SqliteHistory listing(store_, StoreAccess::List);
        const auto hours = listing.Records(555, {472000, 472000});
        ASSERT_EQ(hours.size(), 1u);
        ASSERT_TRUE(hours[0].Entry.Record);
        EXPECT_FALSE(hours[0].Entry.Record->FullScale);
        EXPECT_TRUE(listing.Snapshots(555).empty());
        EXPECT_FALSE(listing.SiteOf(555));
    }
    SqliteHistory history(store_);
    EXPECT_EQ(SqliteConnection(store_, SqliteConnection::Mode::ReadOnly)
                  .QueryInteger("PRAGMA user_version"),
              kSchemaVersion);
    auto hours = history.Records(555, {472000, 472000});
    ASSERT_EQ(hours.size(), 1u);
    EXPECT_EQ(hours[0].Entry.Record, Content(1));
    EXPECT_FALSE(hours[0].Entry.Record->FullScale) << "nothing is made up for an old record";

    // Read again under settings now known: the same record, which takes them;
    // a later read under other settings changes neither the record nor them.
    RecordContent scaled = Content(1);
    scaled.FullScale = kScales;
    const ReadId read = history.BeginRead(Controller(555), {472000, 472001}, 1700100000);
    EXPECT_EQ(history.StoreHour(read, {472000, scaled}, 1700100001), StoreOutcome::Same);
    RecordContent rescaled = scaled;
    rescaled.FullScale = FullScales{1, 2, 3, 4};
    EXPECT_EQ(history.StoreHour(read, {472000, rescaled}, 1700100002), StoreOutcome::Same);
    EXPECT_EQ(history.StoreHour(read, {472001, scaled}, 1700100003), StoreOutcome::New);
    history.EndRead(read, ReadEnd::Finished, 1700100004);

    hours = history.Records(555, {472000, 472001});
    ASSERT_EQ(hours.size(), 2u);
    for (const StoredHour& hour : hours) {
        ASSERT_TRUE(hour.Entry.Record);
        EXPECT_EQ(hour.Entry.Record->FullScale, kScales) << hour.Entry.Hour;
    }
    EXPECT_EQ(history.Reads(555).back().NewHours, 1);
    EXPECT_EQ(IntegrityCheck(store_), "ok");
}

TEST_F(StoreVersion4, SnapshotsAreListedNewestFirstAndGivenBackAsStored) {
    SqliteHistory history(store_);
    const std::string config = "<?xml version=\"1.0\"?><Config_KT-41>\n\t\"ä\"</Config_KT-41>";
    const SnapshotId backup = history.StoreSnapshot(
        Controller(7, "/dev/ttyUSB1", 5), SnapshotKind::Backup, 1000, "ivan", config + "1");
    const SnapshotId written = history.StoreSnapshot(
        Controller(7, "/dev/ttyUSB1", 5), SnapshotKind::Written, 1000, "ivan", config + "2");
    const SnapshotId read = history.StoreSnapshot(Controller(7, "tcp://10.0.0.9:502", 6),
                                                  SnapshotKind::Read, 900, "petr", config + "3");
    history.StoreSnapshot(Controller(8), SnapshotKind::Read, 2000, "ivan", config);

    const std::vector<SnapshotHeader> listed = history.Snapshots(7);
    ASSERT_EQ(listed.size(), 3u);
    // By time, then by number: a backup and its write share a second.
    EXPECT_EQ(listed[0].Id, written);
    EXPECT_EQ(listed[1].Id, backup);
    EXPECT_EQ(listed[2].Id, read);
    EXPECT_EQ(listed[0].Kind, SnapshotKind::Written);
    EXPECT_EQ(listed[1].Kind, SnapshotKind::Backup);
    EXPECT_EQ(listed[2].Kind, SnapshotKind::Read);
    EXPECT_EQ(listed[2].Port, "tcp://10.0.0.9:502");
    EXPECT_EQ(listed[2].Address, 6);
    EXPECT_EQ(listed[2].User, "petr");
    EXPECT_EQ(listed[2].TakenAt, 900);

    const std::optional<Snapshot> snapshot = history.SnapshotOf(backup);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->Configuration, config + "1") << "kept byte for byte";
    EXPECT_EQ(snapshot->Header.Serial, 7u);
    EXPECT_FALSE(history.SnapshotOf(999));
    // A snapshot makes its controller known, as a read does.
    EXPECT_EQ(history.Controllers().size(), 2u);
    EXPECT_EQ(history.Controllers()[0].Identity.Port, "/dev/ttyUSB1") << "as last seen";
}

TEST_F(StoreVersion4, SitesRoundTrip) {
    SqliteHistory history(store_);
    struct Step {
        const char* Name;
        SerialNumber Serial;
        Site Given;
        std::optional<Site> Then;
    };
    const Site boiler{"Котельная № 3", "ул. Лесная, 5", "ООО «Тепло»"};
    const Step steps[] = {
        {"a site of a controller never read", 42, boiler, boiler},
        {"a name only", 43, {"ЦТП-1", "", ""}, Site{"ЦТП-1", "", ""}},
        {"replaced", 42, {"Котельная № 4", "", ""}, Site{"Котельная № 4", "", ""}},
        {"removed by an empty site", 43, {}, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        history.SetSite(step.Serial, step.Given);
        EXPECT_EQ(history.SiteOf(step.Serial), step.Then);
    }
    SqliteHistory listing(store_, StoreAccess::List);
    const auto sites = listing.Sites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].first, 42u);
    EXPECT_EQ(sites[0].second.Name, "Котельная № 4");
    EXPECT_THROW(listing.SetSite(42, boiler), HistoryError) << "a listing changes nothing";
}

} // namespace
