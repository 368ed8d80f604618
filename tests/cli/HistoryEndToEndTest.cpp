// kt41ctl archive storing into the history and kt41ctl history listing it,
// run as child processes against the simulator's archive of the past days.
#include "EndToEndFixture.h"
#include "Kt41ctlProcess.h"
#include "config_file/ConfigFile.h"
#include "history/HistoryFixture.h"
#include "history/SqliteConnection.h"
#include "history/StoreFiles.h"
#include "history/StoreSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace {

using Program = kt41::testing::Kt41ctlProcess;

// The simulator's archive of the past days, and two records long before it.
class HistoryEndToEnd : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        controller.SetArchiveRecord({2020, 3, 5, 7, 0, 0},
                                    ArchiveWordsAt(7, {1u << 10, 0, 0, 1u << 5}));
        controller.SetArchiveRecord({2020, 3, 5, 3, 0, 0}, ArchiveWordsAt(3, {}));
    }

    std::string Store() const { return PathOf("archive.sqlite"); }

    std::vector<std::string> Archive(std::vector<std::string> more) {
        auto args = Line("archive");
        args.insert(args.end(), {"--store", Store()});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The same on the line of another simulated controller.
    std::vector<std::string> Archive(std::vector<std::string> more,
                                     const kt41::sim::TcpServer& line) {
        auto args = Archive(std::move(more));
        args[2] = line.PortName();
        return args;
    }

    std::vector<std::string> History(std::vector<std::string> more) {
        std::vector<std::string> args{"history", "--store", Store()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The record lines of a listing (a record starts with its date), and the rest.
    static std::vector<std::string> RecordLines(const std::string& listing) {
        std::vector<std::string> lines;
        for (const std::string& line : Split(listing, "\n")) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
                lines.push_back(line);
            }
        }
        return lines;
    }
    static std::string IntegrityCheck(const std::string& file) {
        kt41::history::SqliteConnection connection(file,
                                                   kt41::history::SqliteConnection::Mode::ReadOnly);
        return connection.QueryText("PRAGMA integrity_check");
    }
    std::string NewHoursLine(int hours) const {
        return "kt41ctl: В журнал «" + Store() +
               "» добавлено новых часов: " + std::to_string(hours) + "\n";
    }
};

TEST_F(HistoryEndToEnd, OverlappingReadsGiveOneHistoryThatListsTheirUnion) {
    ASSERT_EQ(Kt41ctl(Archive({"--from", DaysAgo(3), "--to", DaysAgo(2)})), 0) << err;
    const auto first = RecordLines(out);
    ASSERT_GT(first.size(), 30u) << "the simulator's archive of the past days";
    EXPECT_EQ(err, "kt41ctl: Архив сохраняется в журнал «" + Store() + "»\n" +
                       NewHoursLine(int(first.size())));
    ASSERT_EQ(Kt41ctl(Archive({"--from", DaysAgo(2), "--to", DaysAgo(1)})), 0) << err;
    const auto second = RecordLines(out);
    std::set<std::string> both(first.begin(), first.end());
    both.insert(second.begin(), second.end());
    EXPECT_NE(err.find(NewHoursLine(int(both.size() - first.size()))), std::string::npos) << err;

    // The union, once each, newest first, in the form of the archive listing.
    ASSERT_EQ(Kt41ctl(History({"--serial", "12345", "--from", DaysAgo(3), "--to", DaysAgo(1)})), 0)
        << err;
    const auto listed = RecordLines(out);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), both);
    EXPECT_EQ(listed.size(), both.size()) << "no hour twice";
    EXPECT_EQ(listed.front(), second.front());
    EXPECT_EQ(listed.back(), first.back());
    EXPECT_EQ(out.find("Пропуск"), std::string::npos) << "every hour was read";
    // The same as a CSV file: the header, then a row per record (notes may
    // break a quoted field, but never before a digit).
    ASSERT_EQ(Kt41ctl(History({"--serial", "12345", "--from", DaysAgo(3), "--to", DaysAgo(1), "-o",
                               PathOf("union.csv")})),
              0)
        << err;
    const std::string csv = ReadText(PathOf("union.csv"));
    EXPECT_EQ(csv.rfind("Дата", 0), 0u) << csv.substr(0, 80);
    std::size_t rows = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos;
         at = csv.find("\r\n", at + 2)) {
        rows += at + 2 < csv.size() && csv[at + 2] >= '0' && csv[at + 2] <= '9';
    }
    EXPECT_EQ(rows, both.size());
    // A wider range: the day before was never read.
    ASSERT_EQ(Kt41ctl(History({"--serial", "12345", "--from", DaysAgo(4), "--to", DaysAgo(1)})), 0);
    EXPECT_NE(out.find("Пропуск\t"), std::string::npos) << out;
    EXPECT_NE(out.find(":00\t24\n"), std::string::npos) << out;

    ASSERT_EQ(Kt41ctl(History({"--list"})), 0) << err;
    const auto lines = Split(out, "\n");
    ASSERT_EQ(lines.size(), 3u) << out; // the controller, one covered run, the end
    // ... the time last seen, and the site last: none given.
    EXPECT_EQ(lines[0].rfind("12345\t41\t3.2\t1\t" + tcp.PortName() + "\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].back(), '\t') << lines[0];
    EXPECT_EQ(lines[1].rfind("\tпрочитано\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t')), "\t72");

    ASSERT_EQ(Kt41ctl(History({"--conflicts"})), 0) << err;
    EXPECT_EQ(out, "");
}

TEST_F(HistoryEndToEnd, AnHourReadWithOtherContentIsAConflict) {
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    controller.SetArchiveRecord({2020, 3, 5, 7, 0, 0}, ArchiveWordsAt(7, {}));
    controller.SetArchiveRecord({2020, 3, 5, 8, 0, 0}, ArchiveWordsAt(8, {}));
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    EXPECT_NE(err.find(NewHoursLine(0)), std::string::npos)
        << "08:00 was stored as \"no record\": its record is no new hour: " << err;

    ASSERT_EQ(Kt41ctl(History({"--conflicts", "--serial", "12345"})), 0) << err;
    const auto lines = Split(out, "\n");
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "12345\t05.03.2020 07:00\tвариантов: 2");
    // The newer first, without the events; then the one read before.
    EXPECT_NE(lines[1].find("\t05.03.20\t07\t21.5\t"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].back(), '\t');
    EXPECT_NE(lines[2].back(), '\t') << lines[2];
    ASSERT_EQ(Kt41ctl(History({"--conflicts", "--serial", "999"})), 0) << err;
    EXPECT_EQ(out, "");
}

TEST_F(HistoryEndToEnd, TheUsersStoreTheIdentityReadAndNoStore) {
    const std::string data = PathOf("data");
    const std::string environment = "export XDG_DATA_HOME=" + Quoted(data);
    const std::string store = data + "/kt41-config/archive.sqlite";
    const auto identityReads = [&] {
        return controller.CallCount(kt41::sim::ReadOf(kt41::sim::Block::Identity, 23));
    };
    auto plain = Line("archive");
    plain.insert(plain.end(), {"--from", "2020-03-05", "--to", "2020-03-05", "--no-store"});
    ASSERT_EQ(Kt41ctl(plain, environment), 0) << err;
    EXPECT_FALSE(fs::exists(data)) << "nothing stored, nothing made";
    EXPECT_EQ(identityReads(), 0);
    EXPECT_EQ(err, "");

    plain.pop_back();
    ASSERT_EQ(Kt41ctl(plain, environment), 0) << err;
    EXPECT_EQ(identityReads(), 1);
    EXPECT_TRUE(fs::exists(store));
    EXPECT_NE(err.find("«" + store + "»"), std::string::npos) << err;
    ASSERT_EQ(
        Kt41ctl({"history", "--serial", "12345", "--from", "2020-03-05", "--to", "2020-03-05"},
                environment),
        0)
        << err;
    EXPECT_EQ(RecordLines(out).size(), 2u) << out;
}

TEST_F(HistoryEndToEnd, SinceLastReadsWhatIsMissingUpToNow) {
    // Nothing stored: it must be told how far back to go.
    EXPECT_EQ(Kt41ctl(Archive({"--since-last"})), 2);
    EXPECT_NE(err.find("--max-days"), std::string::npos) << err;
    EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), 0);

    ASSERT_EQ(Kt41ctl(Archive({"--since-last", "--max-days", "2"})), 0) << err;
    const int twoDays = controller.CallCount(kt41::sim::ArchiveExchange());
    EXPECT_GT(twoDays, 24);
    EXPECT_LE(twoDays, 48);
    const auto read = RecordLines(out);
    // Again: only today, from its midnight.
    ASSERT_EQ(Kt41ctl(Archive({"--since-last"})), 0) << err;
    EXPECT_LE(controller.CallCount(kt41::sim::ArchiveExchange()) - twoDays, 24);
    EXPECT_NE(err.find(NewHoursLine(0)), std::string::npos) << err;
    const auto again = RecordLines(out);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), read.front());
}

// A history that already holds the current hour: --since-last reads nothing
// and says so; a controller the history does not know has no listing.
TEST_F(HistoryEndToEnd, SinceLastWithTheCurrentHourStoredReadsNothing) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    kt41::sim::ArchiveWords current = ArchiveWordsAt(local.tm_hour, {});
    current[0] = std::uint16_t(((local.tm_mon + 1) << 8) | (local.tm_year % 100));
    current[1] = std::uint16_t((local.tm_hour << 8) | local.tm_mday);
    controller.SetArchiveRecord(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, 0, 0}, current);
    ASSERT_EQ(Kt41ctl(Archive({"--since-last", "--max-days", "1"})), 0) << err;
    const int read = controller.CallCount(kt41::sim::ArchiveExchange());

    ASSERT_EQ(Kt41ctl(Archive({"--since-last"})), 0) << err;
    EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), read);
    EXPECT_NE(err.find("kt41ctl: в журнале «" + Store() +
                       "» есть всё до текущего часа, прибор № 12345\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(out, "");

    EXPECT_EQ(Kt41ctl(History({"--serial", "54321", "--from", DaysAgo(1), "--to", DaysAgo(0)})), 1);
    EXPECT_EQ(err, "kt41ctl: в журнале «" + Store() + "» нет прибора № 54321\n");
}

// Killed the moment it has printed a record, the read has stored that hour,
// and the store stays sound. Each read is of another day, killed after its
// first record: the kill comes a few microseconds after the print, and a
// store that came after the print would be lost most of the time.
TEST_F(HistoryEndToEnd, AKilledReadLosesNoListedHourAndLeavesASoundFile) {
    // A slow line: each hour takes a while to read.
    kt41::sim::ControllerOptions options;
    options.WireTime = true;
    kt41::sim::Controller slow(options);
    kt41::sim::TcpServer line(slow);
    for (int day = 1; day <= 4; ++day) {
        SCOPED_TRACE(DaysAgo(day));
        Program read(Archive({"--from", DaysAgo(day), "--to", DaysAgo(day)}, line));
        std::string listed;
        while (listed.empty()) {
            const std::optional<std::string> printed = read.NextLine();
            ASSERT_TRUE(printed) << "the read ended before a record";
            const auto records = RecordLines(*printed);
            listed = records.empty() ? "" : records.front();
        }
        read.Signal(SIGKILL);
        EXPECT_EQ(read.Wait(), -SIGKILL) << "killed mid-read";

        EXPECT_EQ(IntegrityCheck(Store()), "ok");
        ASSERT_EQ(
            Kt41ctl(History({"--serial", "12345", "--from", DaysAgo(day), "--to", DaysAgo(day)})),
            0)
            << err;
        const auto stored = RecordLines(out);
        EXPECT_NE(std::find(stored.begin(), stored.end(), listed), stored.end()) << listed;
    }
    // The store takes the next read.
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    EXPECT_EQ(IntegrityCheck(Store()), "ok");
}

// Two programs (the window and kt41ctl, or two kt41ctl) store into the same
// history at the same time: each waits its turn and stores every hour it
// reads; neither gives up because the other holds the file.
TEST_F(HistoryEndToEnd, TwoProgramsStoringAtOnceBothStoreEveryHour) {
    std::vector<std::unique_ptr<kt41::sim::Controller>> controllers;
    std::vector<std::unique_ptr<kt41::sim::TcpServer>> lines;
    std::vector<std::unique_ptr<Program>> programs;
    for (const std::uint16_t serial : {21001, 21002}) {
        kt41::sim::ControllerOptions options;
        options.SerialNumber = serial;
        options.WireTime = true;
        controllers.push_back(std::make_unique<kt41::sim::Controller>(options));
        lines.push_back(std::make_unique<kt41::sim::TcpServer>(*controllers.back()));
    }
    // The store is there before both start: what is tried is storing at the
    // same time, hour after hour.
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    for (const auto& line : lines) {
        programs.push_back(
            std::make_unique<Program>(Archive({"--from", DaysAgo(2), "--to", DaysAgo(1)}, *line)));
    }
    std::vector<std::vector<std::string>> listed(programs.size());
    for (std::size_t k = 0; k < programs.size(); ++k) {
        while (const std::optional<std::string> printed = programs[k]->NextLine()) {
            for (const std::string& record : RecordLines(*printed)) {
                listed[k].push_back(record);
            }
        }
        EXPECT_EQ(programs[k]->Wait(), 0) << programs[k]->Errors();
        EXPECT_EQ(programs[k]->Errors().find("не сохраняется"), std::string::npos)
            << programs[k]->Errors();
        EXPECT_GT(listed[k].size(), 24u);
    }
    EXPECT_EQ(IntegrityCheck(Store()), "ok");
    for (std::size_t k = 0; k < programs.size(); ++k) {
        ASSERT_EQ(Kt41ctl(History({"--serial", std::to_string(21001 + k), "--from", DaysAgo(2),
                                   "--to", DaysAgo(1)})),
                  0)
            << err;
        EXPECT_EQ(RecordLines(out), listed[k]);
    }
}

TEST_F(HistoryEndToEnd, AForeignFileIsRefusedInRussianAndKept) {
    const std::string foreign = "id;name\n1;not a history\n";
    std::ofstream(Store(), std::ios::binary) << foreign;
    EXPECT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 1);
    EXPECT_EQ(err,
              "kt41ctl: Файл «" + Store() +
                  "» не является журналом архива этой программы; программа его не изменяет.\n");
    EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), 0) << "refused before the line";
    EXPECT_EQ(Kt41ctl(History({"--list"})), 1);
    EXPECT_NE(err.find("не является журналом архива"), std::string::npos) << err;
    EXPECT_EQ(ReadText(Store()), foreign);
    EXPECT_FALSE(fs::exists(Store() + "-wal"));

    EXPECT_EQ(Kt41ctl(History({"--list", "--store", PathOf("none.sqlite")})), 1);
    EXPECT_NE(err.find("нет: архив в него ещё не читали"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(PathOf("none.sqlite")));
}

TEST_F(HistoryEndToEnd, TheCheckSaysOkOrNamesTheDamagedTableAndAListingLeavesNothingBeside) {
    ASSERT_EQ(Kt41ctl(Archive({"--from", DaysAgo(2), "--to", DaysAgo(1)})), 0) << err;
    const std::string stored = ReadText(Store());
    ASSERT_EQ(Kt41ctl(History({"--check"})), 0) << err;
    EXPECT_EQ(out, "ok\n");
    ASSERT_EQ(Kt41ctl(History({"--list"})), 0) << err;
    EXPECT_EQ(ReadText(Store()), stored);
    EXPECT_FALSE(fs::exists(Store() + "-wal")) << "a listing makes nothing beside the store";
    EXPECT_FALSE(fs::exists(Store() + "-shm"));

    kt41::testing::DamageAPageOf(Store(), "records");
    EXPECT_EQ(Kt41ctl(History({"--check"})), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "kt41ctl: журнал «" + Store() + "»: повреждена таблица records (часы архива)\n");
}

TEST_F(HistoryEndToEnd, ANamedStoreThatCannotBeUsedEndsArchiveBeforeTheLine) {
    struct Case {
        const char* name;
        // What keeps the store unusable; nothing when this user cannot be
        // kept from using it (a user who may write any file).
        std::function<std::optional<std::shared_ptr<void>>()> make;
        const char* why;
    };
    const Case cases[] = {
        {"a trigger of an intruder",
         [&] {
             kt41::history::SqliteConnection db(Store(),
                                                kt41::history::SqliteConnection::Mode::ReadWrite);
             db.Execute("CREATE TRIGGER hide AFTER INSERT ON records BEGIN "
                        "DELETE FROM records WHERE id = new.id; END");
             return std::shared_ptr<void>();
         },
         "не является журналом архива этой программы"},
        {"a read-only file",
         [&]() -> std::optional<std::shared_ptr<void>> {
             auto readOnly = std::make_shared<kt41::testing::ReadOnlyFile>(Store());
             if (!readOnly->Effective()) {
                 return std::nullopt;
             }
             return readOnly;
         },
         "Нет прав на запись"},
        {"a file another program holds locked",
         [&] {
             auto db = std::make_shared<kt41::history::SqliteConnection>(
                 Store(), kt41::history::SqliteConnection::Mode::ReadWrite);
             db->Execute("BEGIN IMMEDIATE");
             return std::shared_ptr<void>(db);
         },
         "занят другой программой"},
    };
    for (const Case& c : cases) {
        fs::remove(Store());
        ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
        const int exchanges = controller.CallCount(kt41::sim::ArchiveExchange());
        const std::optional<std::shared_ptr<void>> unusable = c.make();
        if (!unusable) {
            continue;
        }
        const std::string before = ReadText(Store());
        EXPECT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 1) << c.name;
        EXPECT_EQ(err.rfind("kt41ctl: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        EXPECT_EQ(controller.CallCount(kt41::sim::ArchiveExchange()), exchanges)
            << c.name << ": refused before the line";
        EXPECT_EQ(ReadText(Store()), before) << c.name;
    }
}

TEST_F(HistoryEndToEnd, AnOlderStoreIsListedAsItIsAndBroughtUpToDateOnceByTheFirstRead) {
    {
        kt41::history::SqliteConnection old(Store(), kt41::history::SqliteConnection::Mode::Create);
        old.QueryText("PRAGMA journal_mode = WAL");
        kt41::history::MakeSchemaOfVersion(old, 2);
    }
    const std::string version2 = ReadText(Store());
    ASSERT_EQ(Kt41ctl(History({"--list"})), 0) << err;
    EXPECT_EQ(ReadText(Store()), version2);

    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    const auto lines = Split(err, "\n");
    ASSERT_GE(lines.size(), 2u) << err;
    EXPECT_EQ(lines[0].rfind("kt41ctl: Журнал архива «" + Store() +
                                 "» (1 МБ) обновляется с версии 2 до версии 4 (один раз, около ",
                             0),
              0u)
        << "said before anything else: " << err;
    EXPECT_EQ(lines[1], "kt41ctl: Архив сохраняется в журнал «" + Store() + "»");
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    EXPECT_EQ(err.find("обновляется"), std::string::npos) << "once: " << err;
}

} // namespace

namespace {

// The configurations read, backed up and written are stored, listed newest
// first, and compared with the controller: after a write the newest is what
// the controller holds, and the backup before it differs by what the write
// changed.
TEST_F(HistoryEndToEnd, ConfigurationsAcrossVisitsAreStoredListedAndCompared) {
    const std::string file = PathOf("visit.c50");
    const auto withStore = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--store", Store()});
        return args;
    };
    const auto diff = [&](const std::string& a, const std::string& b) {
        auto args = withStore(Line("diff"));
        args.insert(args.end(), {a, b});
        return args;
    };
    auto read = withStore(Line("read"));
    read.insert(read.end(), {"-o", file});
    ASSERT_EQ(Kt41ctl(read), 0) << err;
    kt41::device::TKT41 edited{unused};
    ASSERT_TRUE(kt41::config_file::LoadFromFile(edited, file));
    edited.Contour1.dT_low = std::uint16_t(edited.Contour1.dT_low + 3);
    ASSERT_TRUE(kt41::config_file::SaveToFile(edited, file));
    auto write = withStore(Line("write"));
    write.insert(write.end(), {file, "--backup", PathOf("before.c50")});
    ASSERT_EQ(Kt41ctl(write), 0) << err;
    // Storing off stores nothing.
    auto unstored = Line("read");
    unstored.insert(unstored.end(), {"-o", PathOf("unstored.c50"), "--no-store"});
    ASSERT_EQ(Kt41ctl(unstored), 0) << err;

    ASSERT_EQ(Kt41ctl(History({"--configs", "--serial", "012345"})), 0) << err;
    const auto lines = Split(out, "\n");
    ASSERT_EQ(lines.size(), 4u) << out; // three snapshots, the end
    const std::string tail = "\t" + tcp.PortName() + "\t1\t";
    const char* kinds[] = {"запись", "копия до записи", "чтение"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(lines[std::size_t(k)]);
        EXPECT_EQ(lines[std::size_t(k)].rfind("#" + std::to_string(3 - k) + "\t", 0), 0u);
        EXPECT_NE(lines[std::size_t(k)].find(std::string("\t") + kinds[k] + tail),
                  std::string::npos);
    }

    // The newest snapshot is the one written: no difference; the backup
    // before the write differs by the one field written.
    EXPECT_EQ(Kt41ctl(diff("store:12345@latest", "device")), 0) << out << err;
    EXPECT_EQ(out, ""); // the identity is the same too
    EXPECT_EQ(Kt41ctl(diff("store:12345#2", "device")), 1) << err;
    const auto differences = Split(out, "\n");
    ASSERT_EQ(differences.size(), 2u) << out;
    EXPECT_EQ(differences[0].rfind("Контур 1\t", 0), 0u) << out;
    // Both sides stored, no line needed; a day with no snapshot, and a
    // number of no snapshot, are said.
    EXPECT_EQ(Kt41ctl({"diff", "store:12345#1", "store:12345#2", "--store", Store()}), 0) << err;
    EXPECT_EQ(Kt41ctl({"diff", "store:12345@2001-01-01", "store:12345#2", "--store", Store()}), 2);
    EXPECT_EQ(err, "kt41ctl: в журнале «" + Store() +
                       "» нет сохранённой настройки store:12345@2001-01-01\n");
    EXPECT_EQ(Kt41ctl({"diff", "store:12345#9", "visit.c50", "--store", Store()}), 2);
    EXPECT_NE(err.find("нет сохранённой настройки store:12345#9"), std::string::npos) << err;
}

TEST_F(HistoryEndToEnd, ASiteIsGivenListedAndRemoved) {
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    ASSERT_EQ(
        Kt41ctl(History({"--site", "12345", "--name", "Котельная № 3", "--org", "ООО «Тепло»"})), 0)
        << err;
    ASSERT_EQ(Kt41ctl(History({"--list"})), 0) << err;
    EXPECT_NE(out.find("\tКотельная № 3, ООО «Тепло»\n"), std::string::npos) << out;
    ASSERT_EQ(Kt41ctl(History({"--site", "12345", "--name", ""})), 0) << err;
    ASSERT_EQ(Kt41ctl(History({"--list"})), 0) << err;
    EXPECT_EQ(Split(out, "\n")[0].back(), '\t') << out;
    EXPECT_EQ(Kt41ctl(History({"--site", "12345"})), 2) << "a site needs its name";
}

// The events of 5 March 2020: the simulator's record of 07:00 reports two.
TEST_F(HistoryEndToEnd, EventsOfAPeriodAreListedAsEpisodes) {
    ASSERT_EQ(Kt41ctl(Archive({"--from", "2020-03-05", "--to", "2020-03-05"})), 0) << err;
    ASSERT_EQ(Kt41ctl(History(
                  {"--events", "--serial", "12345", "--from", "2020-03-01", "--to", "2020-03-31"})),
              0)
        << err;
    const auto lines = Split(out, "\n");
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_EQ(lines[0].rfind("05.03.2020 07:00\t05.03.2020 07:00\t1\t", 0), 0u) << out;
    EXPECT_EQ(lines[1].rfind("05.03.2020 07:00\t05.03.2020 07:00\t1\t", 0), 0u) << out;
}

} // namespace
