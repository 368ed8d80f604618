// Push and pull between a computer's history file and the company's history
// on the tests' PostgreSQL server: what moves, what the merge rules make of
// overlaps and conflicts, and a transfer stopped half-way and run again.
#include "service/HistoryTransfer.h"

#include "history/PostgresHistory.h"
#include "history/SqliteHistory.h"
#include "support/PostgresServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

namespace kt41::service {
namespace {

using history::ArchiveHour;
using history::HourNumber;
using history::RecordContent;

constexpr HourNumber kHour = 480000;
constexpr hours::UnixTime kNow = 1735000000;

RecordContent Content(int seed) {
    RecordContent content;
    for (std::size_t w = 0; w < content.Words.size(); ++w) {
        content.Words[w] = std::uint16_t(seed * 7 + int(w));
    }
    content.Types = {1, 0, 2, 0};
    return content;
}

// Stores hours (nothing: "no record") as one read of controller `serial`.
void StoreRead(history::ArchiveHistory& store, history::SerialNumber serial,
               const std::vector<ArchiveHour>& hours, hours::UnixTime at) {
    const history::ReadId read = store.BeginRead({serial, 4102, 0x0F02, "/dev/ttyUSB0", 1},
                                                 {hours.front().Hour, hours.back().Hour}, at);
    std::vector<history::TimedHour> timed;
    for (const ArchiveHour& hour : hours) {
        timed.push_back({hour, at});
    }
    store.StoreHours(read, timed);
    store.EndRead(read, history::ReadEnd::Finished, at);
}

std::vector<ArchiveHour> Hours(HourNumber first, int count, int seed) {
    std::vector<ArchiveHour> hours;
    for (HourNumber h = first; h < first + count; ++h) {
        hours.push_back({h, Content(seed + int(h % 1000))});
    }
    return hours;
}

} // namespace
} // namespace kt41::service

namespace kt41::history {
// The hours as the comparison's failure shows them.
void PrintTo(const ArchiveHour& hour, std::ostream* out) {
    *out << hour.Hour
         << (hour.Record ? ": T1 word " + std::to_string(hour.Record->Words[2])
                         : std::string(": no record"));
}
} // namespace kt41::history

namespace kt41::service {
namespace {

// Every hour of a controller as a store shows it, and how many records it has.
std::vector<std::pair<ArchiveHour, int>> Shown(const history::ArchiveHistory& store,
                                               history::SerialNumber serial) {
    std::vector<std::pair<ArchiveHour, int>> shown;
    for (const history::StoredHour& h : store.Records(serial, {kHour - 1000, kHour + 10000})) {
        shown.emplace_back(h.Entry, h.Versions);
    }
    return shown;
}

class HistoryTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kt41_transfer_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        local = {(folder / "archive.sqlite").string()};
        server = {testing::PostgresServer::Shared().NewDatabase()};
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    TransferOutcome Run(TransferDirection direction,
                        std::optional<history::SerialNumber> serial = {},
                        int cancelAfterSteps = 0) {
        HistoryTransfer transfer({direction, local, server, serial}, [] { return kNow + 99; });
        for (int steps = 0; !transfer.Done(); ++steps) {
            if (steps == cancelAfterSteps && cancelAfterSteps > 0) {
                transfer.Cancel();
                break;
            }
            transfer.Step();
        }
        return transfer.Finish();
    }

    std::filesystem::path folder;
    HistoryLocation local;
    HistoryLocation server;
};

TEST_F(HistoryTransferTest, PushAndPullMakeOneHistoryByTheMergeRules) {
    const RecordContent other = Content(9999);
    {
        history::SqliteHistory file(local.Named);
        history::PostgresHistory company(server.Named);
        // The laptop read hours 0..47 of controller 7 ("no record" at 40);
        // the office holds 24..71 from another laptop, read later, with
        // another record at hour 30 and "no record" at 45.
        auto mine = Hours(kHour, 48, 0);
        mine[40].Record.reset();
        StoreRead(file, 7, mine, kNow);
        auto theirs = Hours(kHour + 24, 48, 0);
        theirs[30 - 24].Record = other;
        theirs[45 - 24].Record.reset();
        StoreRead(company, 7, theirs, kNow + 10);
        // And controller 8 only the office knows.
        StoreRead(company, 8, Hours(kHour, 5, 100), kNow + 10);
    }

    // Push: hours 0..23, the laptop's record of hour 30 as a second one, and
    // its record of 45 over the office's "no record"; its "no record" of 40
    // never hides the office's record.
    TransferOutcome pushed = Run(TransferDirection::Push);
    EXPECT_TRUE(pushed.Complete()) << pushed.Fault.value_or("");
    EXPECT_EQ(pushed.Controllers, 1);
    EXPECT_EQ(pushed.Hours, 24 + 1 + 1);
    // Pull of controller 7: hours 48..71, the office's record of 30 and its
    // record of 40 over the laptop's "no record".
    TransferOutcome pulled = Run(TransferDirection::Pull, 7);
    EXPECT_TRUE(pulled.Complete()) << pulled.Fault.value_or("");
    EXPECT_EQ(pulled.Hours, 24 + 1 + 1);

    history::SqliteHistory file(local.Named, history::StoreAccess::List);
    history::PostgresHistory company(server.Named, history::StoreAccess::List);
    const auto shown = Shown(company, 7);
    EXPECT_EQ(Shown(file, 7), shown) << "one history on both sides";
    ASSERT_EQ(shown.size(), 72u);
    EXPECT_EQ(shown[30].second, 2) << "the conflict kept both records";
    EXPECT_EQ(shown[30].first.Record, other) << "the one read last is shown on both sides";
    EXPECT_TRUE(shown[40].first.Record) << "a record is never hidden by \"no record\"";
    EXPECT_TRUE(shown[45].first.Record);
    EXPECT_EQ(company.Conflicts(7).size(), 1u);
    EXPECT_EQ(file.Conflicts(7).size(), 1u);
    EXPECT_TRUE(file.Records(8, {kHour, kHour + 10}).empty()) << "pulled controller 7 only";
    EXPECT_TRUE(company.CheckIntegrity().Sound());

    // Run again, both ways: nothing moves, no read is begun.
    const std::size_t reads = company.Reads(7).size();
    EXPECT_EQ(Run(TransferDirection::Push).Hours, 0);
    EXPECT_EQ(Run(TransferDirection::Pull, 7).Hours, 0);
    EXPECT_EQ(company.Reads(7).size(), reads);
}

TEST_F(HistoryTransferTest, SnapshotsMoveOnceAndTheSourcesSiteWins) {
    using history::Site;
    using history::SnapshotKind;
    const auto store = [](history::ArchiveHistory& to, SnapshotKind kind, hours::UnixTime at,
                          const std::string& port, const std::string& text) {
        to.StoreSnapshot({7, 4102, 0x0F02, port, 1}, kind, at, "engineer", text);
    };
    {
        history::SqliteHistory file(local.Named);
        history::PostgresHistory company(server.Named);
        // Both hold the configuration read at kNow (the office's from another
        // line); the laptop its backup, the office a written one. The sites
        // of 7 differ; 9 only the laptop names, 8 only the office.
        store(file, SnapshotKind::Read, kNow, "/dev/ttyUSB0", "<a/>");
        store(company, SnapshotKind::Read, kNow, "tcp://10.0.0.7:502", "<a/>");
        store(file, SnapshotKind::Backup, kNow + 60, "/dev/ttyUSB0", "<b/>");
        store(file, SnapshotKind::Read, kNow + 60, "/dev/ttyUSB0", "<b2/>");
        store(company, SnapshotKind::Written, kNow + 120, "/dev/ttyUSB1", "<c/>");
        file.SetSite(7, {"Котельная 1", "", ""});
        file.SetSite(9, {"Школа", "ул. Мира, 1", ""});
        company.SetSite(7, {"Котельная", "", ""});
        company.SetSite(8, {"Баня", "", "ЖКХ"});
    }
    const TransferOutcome pushed = Run(TransferDirection::Push);
    EXPECT_TRUE(pushed.Complete()) << pushed.Fault.value_or("");
    EXPECT_EQ(pushed.Snapshots, 2);
    EXPECT_EQ(pushed.Sites, 2);
    const TransferOutcome pulled = Run(TransferDirection::Pull);
    EXPECT_TRUE(pulled.Complete()) << pulled.Fault.value_or("");
    EXPECT_EQ(pulled.Snapshots, 1);
    EXPECT_EQ(pulled.Sites, 1);

    history::SqliteHistory file(local.Named, history::StoreAccess::List);
    history::PostgresHistory company(server.Named, history::StoreAccess::List);
    const auto kinds = [](const history::ArchiveHistory& h) {
        std::vector<std::pair<hours::UnixTime, SnapshotKind>> list;
        for (const history::SnapshotHeader& s : h.Snapshots(7)) {
            list.emplace_back(s.TakenAt, s.Kind);
        }
        return list;
    };
    EXPECT_EQ(kinds(company), kinds(file));
    EXPECT_EQ(kinds(file).size(), 4u);
    EXPECT_EQ(file.SnapshotOf(file.Snapshots(7).front().Id)->Configuration, "<c/>");
    EXPECT_EQ(file.Snapshots(7).front().Port, "/dev/ttyUSB1");
    EXPECT_EQ(company.Sites(), file.Sites());
    EXPECT_EQ(company.SiteOf(7), (Site{"Котельная 1", "", ""})) << "the laptop's, pushed";
    EXPECT_EQ(file.SiteOf(8), (Site{"Баня", "", "ЖКХ"}));

    // Run again, both ways: nothing moves.
    for (const TransferDirection direction : {TransferDirection::Push, TransferDirection::Pull}) {
        const TransferOutcome again = Run(direction);
        EXPECT_EQ(again.Snapshots, 0);
        EXPECT_EQ(again.Sites, 0);
    }
    EXPECT_EQ(company.Snapshots(7).size(), 4u);
    EXPECT_EQ(file.Snapshots(7).size(), 4u);
}

TEST_F(HistoryTransferTest, AStoppedPushMovesTheRestWhenRunAgain) {
    {
        history::SqliteHistory file(local.Named);
        StoreRead(file, 7, Hours(kHour, 500, 0), kNow);
        StoreRead(file, 8, Hours(kHour, 100, 50), kNow);
    }
    // Open, compare two controllers (and see that all are), then the first
    // batch: stopped there.
    const TransferOutcome stopped = Run(TransferDirection::Push, {}, 5);
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_EQ(stopped.Hours, int(HistoryTransfer::kBatch));
    EXPECT_EQ(stopped.Pending, 600 - int(HistoryTransfer::kBatch));
    {
        history::PostgresHistory company(server.Named, history::StoreAccess::List);
        EXPECT_EQ(company.Reads(7).at(0).State, history::ReadState::Stopped);
        EXPECT_TRUE(company.CheckIntegrity().Sound());
    }
    const TransferOutcome rest = Run(TransferDirection::Push);
    EXPECT_TRUE(rest.Complete());
    EXPECT_EQ(rest.Hours, 600 - int(HistoryTransfer::kBatch));
    EXPECT_EQ(rest.Controllers, 2);

    history::SqliteHistory file(local.Named, history::StoreAccess::List);
    history::PostgresHistory company(server.Named, history::StoreAccess::List);
    EXPECT_EQ(Shown(company, 7), Shown(file, 7));
    EXPECT_EQ(Shown(company, 8), Shown(file, 8));
    EXPECT_TRUE(company.Conflicts(std::nullopt).empty());
}

TEST_F(HistoryTransferTest, WhatCannotBeUsedIsSaidAndNothingMoves) {
    // No local file to push; a controller the server does not know; a
    // server that refuses the password.
    TransferOutcome outcome = Run(TransferDirection::Push);
    ASSERT_TRUE(outcome.Fault);
    EXPECT_NE(outcome.Fault->find("ещё не читали"), std::string::npos) << *outcome.Fault;

    {
        history::PostgresHistory company(server.Named);
        StoreRead(company, 7, Hours(kHour, 2, 0), kNow);
    }
    outcome = Run(TransferDirection::Pull, 4242);
    ASSERT_TRUE(outcome.Fault);
    EXPECT_NE(outcome.Fault->find("нет прибора № 04242"), std::string::npos) << *outcome.Fault;

    server = {testing::PostgresServer::Shared().Uri(
        testing::PostgresServer::DatabaseOf(server.Named), "kt41_wrong")};
    outcome = Run(TransferDirection::Pull);
    ASSERT_TRUE(outcome.Fault);
    EXPECT_NE(outcome.Fault->find("не принял"), std::string::npos) << *outcome.Fault;
    EXPECT_EQ(outcome.Hours, 0);
}

} // namespace
} // namespace kt41::service
