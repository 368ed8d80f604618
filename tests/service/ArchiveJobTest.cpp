// The archive job: what a read sends, what is stored under which serial
// number, what a stopped read keeps, what a failing store does to the read,
// the catch-up's plan, and the stored listing that gives it back as a read
// gives it.
#include "service/ArchiveJob.h"

#include "catalogue/HistoryTexts.h"
#include "device/TKT41.h"
#include "history/HistoryError.h"
#include "history/PostgresHistory.h"
#include "history/SqliteHistory.h"
#include "service/ArchiveHours.h"
#include "service/Session.h"
#include "service/StoredListing.h"
#include "support/HourlyArchiveDriver.h"
#include "support/PostgresServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

namespace kt41::service {
namespace {

using catalogue::HourSpanText;
using catalogue::NeverReadText;
using testing::HourlyArchive;

// The words of a record for an hour of 11 December 2026, told apart by T1.
HourlyArchive::Words RecordWords(int hour, int t1) {
    // The words are packed high byte then low byte: word 0 is month 12 and year 26, word 1 is the
    // hour and day 11, and word 2 is T1. T1 is the mark the tests look for, e.g. 207 for hour 7.
    HourlyArchive::Words words{};
    words[0] = std::uint16_t((12 << 8) | 26);
    words[1] = std::uint16_t((hour << 8) | 11);
    words[2] = std::uint16_t(t1);
    words[10] = 1234;
    return words;
}

hours::HourNumber December11(int hour) {
    return hours::HourOf({2026, 12, 11, hour});
}

class ArchiveJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces XXXXXX in place, which gives each test its own folder for the SQLite
        // file.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kt41_stored_read_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        history.emplace(folder / "archive.sqlite");
        // The port name and address are stored in the controller's identity, and StoresEveryHour
        // checks them there.
        session.Port().PortName = "/dev/ttyUSB0";
        session.Model().Address = 17;
        // The controller's identity block: model, serial number, version.
        modbus::PutWord(std::span(driver.DeviceInfo), 0, 4102);
        modbus::PutWord(std::span(driver.DeviceInfo), 1, 4321);
        modbus::PutWord(std::span(driver.DeviceInfo), 2, 0x0F02);
        // The hours 5, 7 and 9 of the day have records, the rest none.
        for (const int hour : {5, 7, 9}) {
            driver.Records[{2026, 12, 11, hour}] = RecordWords(hour, 200 + hour);
        }
        // The controller's 4-20 mA input 1 measures pressure; the model,
        // loaded from a file, says flow.
        std::array<device::TInputAnalog, 4> inputs{};
        inputs[0].InputType = 1;
        inputs[0].Func = 1;
        inputs[0].MaxVal = 160; // 1,6 MPa at 20 mA
        inputs[3].MaxVal = 75;
        std::array<std::uint16_t, device::kInputWords> words{};
        // The inputs are encoded to the words the controller answers with. The model's input 1 is
        // then given another type and full scale, so the tests can show that the stored ones come
        // from the controller.
        device::EncodeInputsAnalog(inputs, words);
        for (std::size_t k = 0; k < words.size(); ++k) {
            modbus::PutWord(std::span(driver.InputsAnalog), k, words[k]);
        }
        session.Model().Input_P[0].InputType = 2;
        session.Model().Input_P[0].MaxVal = 999;
    }
    void TearDown() override {
        // The history is closed before the folder is removed, so the SQLite file is no longer open
        // when it is deleted.
        history.reset();
        std::filesystem::remove_all(folder);
    }

    // Now lies after the whole day, so all 24 hours of 11 December are requested.
    static ArchiveJobRequest Day(history::ArchiveHistory* store) {
        ArchiveJobRequest request;
        request.Windows = {{{2026, 12, 11}, {2026, 12, 11}}};
        request.Now = {2026, 12, 20, 0, 0, 0};
        request.History = store;
        return request;
    }

    // Runs the job to its end, one step at a time as a front end does; the
    // hours handed on with a record ("listed"). cancelAfter: Cancel after that
    // many hours.
    std::vector<hours::HourNumber> Run(ArchiveJob& job, int cancelAfter = 0) {
        std::vector<hours::HourNumber> listed;
        int hours = 0;
        // Only steps that return a value count as hours. Since ++hours starts at 1, a cancelAfter
        // of 0 never cancels.
        while (!job.Done()) {
            EXPECT_EQ(session.Busy(), LineJob::Archive) << "the job holds the line";
            if (const auto step = job.Step()) {
                if (step->Found) {
                    listed.push_back(HourNumberOf(step->Hour));
                }
                if (++hours == cancelAfter) {
                    job.Cancel();
                }
            }
        }
        // Finish is called only once Done holds; its outcome is kept for the test's checks.
        outcome = job.Finish();
        EXPECT_FALSE(session.Busy()) << "the line is free again";
        return listed;
    }
    // Reads 11 December 2026 (24 hours), stored in `store`.
    std::vector<hours::HourNumber> ReadDay(history::ArchiveHistory* store, int cancelAfter = 0,
                                           StoredArchiveRead::Clock clock = {}) {
        ArchiveJob job(session, Day(store), nullptr, std::move(clock));
        return Run(job, cancelAfter);
    }

    std::filesystem::path folder;
    // driver must be declared before session, because members are built in declaration order and
    // session is built on driver.
    HourlyArchive driver;
    Session session{driver};
    // optional, so that tests can close the database and open it again in place.
    std::optional<history::SqliteHistory> history;
    ArchiveJobOutcome outcome;
};

// What reaches the line, in order: without a history only the archive
// requests; a stored read asks for the identity and the input settings first.
TEST_F(ArchiveJobTest, AStoredReadAsksForTheIdentityAndInputsFirstAnUnstoredOneDoesNot) {
    ReadDay(nullptr);
    // With no history, only the 24 hour requests reach the line, one per hour of the day.
    EXPECT_EQ(driver.Calls, std::vector<std::string>(24, "Read_ArxRecord_KT41"));
    EXPECT_EQ(outcome.RecordsFound, 3);
    EXPECT_FALSE(outcome.Stored);

    driver.Calls.clear();
    ReadDay(&*history);
    // That is 3 calls before the hours (identity and two input blocks) plus 24 hour requests.
    ASSERT_EQ(driver.Calls.size(), 27u);
    EXPECT_EQ((std::vector<std::string>(driver.Calls.begin(), driver.Calls.begin() + 4)),
              (std::vector<std::string>{"Read_DeviceInfo_KT41", "Read_ParamInput_Term_KT41",
                                        "Read_ParamInput_Analog_KT41", "Read_ArxRecord_KT41"}));
    EXPECT_TRUE(outcome.Stored);
}

TEST_F(ArchiveJobTest, StoresEveryHourUnderTheControllersSerialNumberAndTypes) {
    // A configuration loaded from a file: the identity read must leave it alone.
    session.Model().ParamDevice.SerialNumber = 999;
    // The clock returns a fixed Unix time, so each stored time is known.
    ReadDay(&*history, 0, [] { return hours::UnixTime(1'800'000'000); });
    EXPECT_EQ(session.Model().ParamDevice.SerialNumber, 999);
    ASSERT_TRUE(outcome.Identity);
    EXPECT_EQ(outcome.Identity->SerialNumber, 4321u);
    EXPECT_EQ(outcome.End, ArchiveEnd::Complete);
    // Every hour counts as new on a first read, whether it has a record or not.
    EXPECT_EQ(outcome.NewHours, 24); // 3 records, 21 "no record"
    EXPECT_FALSE(outcome.HistoryFault);

    const auto hours = history->Records(4321, {December11(0), December11(23)});
    ASSERT_EQ(hours.size(), 24u) << "records and \"no record\" alike";
    EXPECT_EQ(hours[7].Entry.Hour, December11(7));
    ASSERT_TRUE(hours[7].Entry.Record);
    EXPECT_EQ(hours[7].Entry.Record->Words[2], 207);
    EXPECT_EQ(hours[7].Entry.Record->Types, (history::InputTypes{1, 0, 0, 0}))
        << "the controller's types, not the model's";
    EXPECT_EQ(session.Model().Input_P[0].InputType, 2);
    EXPECT_EQ(hours[7].Entry.Record->FullScale, (history::FullScales{160, 0, 0, 75}))
        << "the controller's full scales, whatever the model holds";
    EXPECT_FALSE(hours[6].Entry.Record);

    const auto controllers = history->Controllers();
    ASSERT_EQ(controllers.size(), 1u);
    const history::ControllerIdentity& identity = controllers[0].Identity;
    EXPECT_EQ(identity.Serial, 4321u);
    EXPECT_EQ(identity.Model, 4102);
    EXPECT_EQ(identity.Version, 0x0F02);
    EXPECT_EQ(identity.Port, "/dev/ttyUSB0");
    EXPECT_EQ(identity.Address, 17);
    const auto reads = history->Reads(4321);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].State, history::ReadState::Finished);
    EXPECT_EQ(reads[0].Requested, (hours::HourSpan{December11(0), December11(23)}));

    // Read again: nothing new.
    ReadDay(&*history);
    // The same day read again stores nothing new and makes no duplicate hours.
    EXPECT_EQ(outcome.NewHours, 0);
    EXPECT_EQ(history->Records(4321, {December11(0), December11(23)}).size(), 24u);
}

TEST_F(ArchiveJobTest, AStoppedReadKeepsEveryHourListed) {
    const struct {
        const char* What;
        int FailAt, ThrowAt, CancelAfter;
        ArchiveEnd End;
    } cases[] = {
        // After the identity and the two input blocks.
        {"no answer at the 18th hour", 4 + 18, 0, 0, ArchiveEnd::Failed},
        {"the line lost at the 18th hour", 0, 4 + 18, 0, ArchiveEnd::PortFailed},
        {"cancelled after 18 hours", 0, 0, 18, ArchiveEnd::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh database for each case, so the count of 18 stored hours holds for each end.
        history.reset();
        std::filesystem::remove_all(folder / "archive.sqlite");
        history.emplace(folder / "archive.sqlite");
        driver.Calls.clear();
        driver.FailAtCall = c.FailAt;
        driver.ThrowAtCall = c.ThrowAt;

        const auto listed = ReadDay(&*history, c.CancelAfter);
        EXPECT_EQ(outcome.End, c.End);
        EXPECT_EQ(outcome.PortError.has_value(), c.End == ArchiveEnd::PortFailed);
        // Hours 23 .. 6 were answered, so 9 and 7 were listed.
        EXPECT_EQ(listed, (std::vector{December11(9), December11(7)}));
        const auto hours = history->Records(4321, {December11(0), December11(23)});
        ASSERT_EQ(hours.size(), 18u);
        EXPECT_EQ(hours.front().Entry.Hour, December11(6));
        // Failing, a lost line and a cancel all leave the stored read marked Stopped.
        EXPECT_EQ(history->Reads(4321).at(0).State, history::ReadState::Stopped);
    }
}

TEST_F(ArchiveJobTest, AJobLeftBeforeItsEndEndsStoppedAndFreesTheLine) {
    {
        // The job is destroyed without Finish; the checks below show that its destructor frees the
        // line and ends the read as Stopped.
        ArchiveJob job(session, Day(&*history));
        job.Step(); // the identity: the read has begun
        job.Step();
        job.Step();
    }
    EXPECT_FALSE(session.Busy());
    const auto reads = history->Reads(4321);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].State, history::ReadState::Stopped);
}

TEST_F(ArchiveJobTest, WithoutTheIdentityNothingIsStoredButTheHoursAreRead) {
    // The first call, the identity request, gets no answer.
    driver.FailAtCall = 1;
    struct Notes : ArchiveJobObserver {
        void NotStored(const std::string& why) override { Why.push_back(why); }
        std::vector<std::string> Why;
    } notes;
    ArchiveJob job(session, Day(&*history), &notes);
    // Without an identity the hours are still read, and the three records are listed.
    EXPECT_EQ(Run(job).size(), 3u);
    EXPECT_EQ(outcome.End, ArchiveEnd::Complete);
    EXPECT_EQ(outcome.Start, ArchiveJobStart::Reading);
    EXPECT_FALSE(outcome.Stored);
    EXPECT_EQ(notes.Why, std::vector<std::string>{catalogue::IdentityNotReadText()});
    EXPECT_TRUE(history->Controllers().empty());
    // A catch-up needs it: it reads nothing.
    driver.Calls.clear();
    driver.FailAtCall = 1;
    ArchiveJobRequest catchUp = Day(&*history);
    catchUp.OnlyStored = true;
    ArchiveJob without(session, catchUp);
    EXPECT_TRUE(Run(without).empty());
    EXPECT_EQ(outcome.Start, ArchiveJobStart::IdentityNotRead);
    // The catch-up stops after its one identity call, since it cannot plan without the serial
    // number.
    EXPECT_EQ(driver.Calls.size(), 1u);
}

// A catch-up decides its windows from what the history holds of the
// controller, once the controller has told who it is.
TEST_F(ArchiveJobTest, ACatchUpReadsThePlansWindowsUnderOneStoredRead) {
    ReadDay(&*history); // the 11th is stored: its newest record is at 09:00
    driver.Calls.clear();
    std::optional<hours::HourNumber> newestSeen;
    ArchiveJobRequest request;
    request.Now = {2026, 12, 12, 2, 30, 0};
    request.History = &*history;
    request.OnlyStored = true;
    // The plan gets the serial number and the newest stored record hour, and returns the windows
    // to read.
    request.Plan = [&](history::SerialNumber serial, std::optional<hours::HourNumber> newest) {
        EXPECT_EQ(serial, 4321u);
        newestSeen = newest;
        return std::optional(CatchUpPlan(newest, request.Now));
    };
    ArchiveJob job(session, request);
    Run(job);
    EXPECT_EQ(newestSeen, December11(9));
    EXPECT_EQ(outcome.Windows, (std::vector<ArchiveWindow>{{{2026, 12, 11}, {2026, 12, 12}}}));
    // 11 December from 00:00 (read whole) to 12 December 02:00.
    EXPECT_EQ(driver.Reads, 24 + 24 + 3);
    // The first day's read and the catch-up, which is one read across both windows.
    EXPECT_EQ(history->Reads(4321).size(), 2u);

    // Declined, or nothing missing: nothing is read.
    for (const bool upToDate : {false, true}) {
        driver.Calls.clear();
        request.Plan = [&](history::SerialNumber, std::optional<hours::HourNumber>) {
            // December11(23) + 3 is 02:00 on the 12th, so at 02:30 the plan has nothing left to
            // read: UpToDate. Returning nullopt is taken as Declined.
            return upToDate ? std::optional(CatchUpPlan(December11(23) + 3, request.Now))
                            : std::nullopt;
        };
        ArchiveJob nothing(session, request);
        Run(nothing);
        EXPECT_EQ(outcome.Start, upToDate ? ArchiveJobStart::UpToDate : ArchiveJobStart::Declined);
        EXPECT_EQ(driver.Calls, std::vector<std::string>{"Read_DeviceInfo_KT41"});
    }
}

// A history whose storing fails from the n-th hour on (a full disk).
class FailingHistory : public history::ArchiveHistory {
public:
    explicit FailingHistory(const std::filesystem::path& file) : store_(file) {}
    int FailFrom = 0;
    int Stored = 0;

    history::StoreOutcome StoreHour(history::ReadId read, const history::ArchiveHour& hour,
                                    hours::UnixTime at) override {
        // With FailFrom 4, three hours are stored and the fourth throws.
        if (++Stored >= FailFrom) {
            throw history::HistoryError(history::HistoryFault::NoSpace, Location());
        }
        return store_.StoreHour(read, hour, at);
    }
    std::vector<history::StoreOutcome>
    StoreHours(history::ReadId read, const std::vector<history::TimedHour>& hours) override {
        std::vector<history::StoreOutcome> outcomes;
        for (const history::TimedHour& h : hours) {
            outcomes.push_back(StoreHour(read, h.Hour, h.ReadAt));
        }
        return outcomes;
    }
    std::string Location() const override { return store_.Location(); }
    history::ReadId BeginRead(const history::ControllerIdentity& controller,
                              hours::HourSpan requested, hours::UnixTime at) override {
        return store_.BeginRead(controller, requested, at);
    }
    void EndRead(history::ReadId read, history::ReadEnd end, hours::UnixTime at) override {
        store_.EndRead(read, end, at);
    }
    std::vector<history::StoredHour> Records(history::SerialNumber serial,
                                             hours::HourSpan range) const override {
        return store_.Records(serial, range);
    }
    std::optional<hours::HourNumber> NewestRecordHour(history::SerialNumber s) const override {
        return store_.NewestRecordHour(s);
    }
    std::vector<history::ControllerSummary> Controllers() const override {
        return store_.Controllers();
    }
    history::Coverage CoverageOf(history::SerialNumber serial) const override {
        return store_.CoverageOf(serial);
    }
    std::vector<history::ConflictHour>
    Conflicts(std::optional<history::SerialNumber> serial) const override {
        return store_.Conflicts(serial);
    }
    std::vector<history::ReadSummary> Reads(history::SerialNumber serial) const override {
        return store_.Reads(serial);
    }
    history::SnapshotId StoreSnapshot(const history::ControllerIdentity& controller,
                                      history::SnapshotKind kind, hours::UnixTime at,
                                      const std::string& user,
                                      const std::string& configuration) override {
        return store_.StoreSnapshot(controller, kind, at, user, configuration);
    }
    std::vector<history::SnapshotHeader> Snapshots(history::SerialNumber serial) const override {
        return store_.Snapshots(serial);
    }
    std::optional<history::Snapshot> SnapshotOf(history::SnapshotId id) const override {
        return store_.SnapshotOf(id);
    }
    std::optional<history::Site> SiteOf(history::SerialNumber serial) const override {
        return store_.SiteOf(serial);
    }
    void SetSite(history::SerialNumber serial, const history::Site& site) override {
        store_.SetSite(serial, site);
    }
    std::vector<std::pair<history::SerialNumber, history::Site>> Sites() const override {
        return store_.Sites();
    }
    history::IntegrityReport CheckIntegrity() const override { return store_.CheckIntegrity(); }

private:
    history::SqliteHistory store_;
};

TEST_F(ArchiveJobTest, AFailingStoreIsReportedOnceAndTheReadGoesOn) {
    FailingHistory failing(folder / "failing.sqlite");
    failing.FailFrom = 4;
    struct Notes : ArchiveJobObserver {
        void HistoryFailed(const std::string& text) override { Faults.push_back(text); }
        std::vector<std::string> Faults;
    } notes;
    ArchiveJob job(session, Day(&failing), &notes);
    const auto listed = Run(job);
    EXPECT_EQ(outcome.End, ArchiveEnd::Complete);
    EXPECT_EQ(listed.size(), 3u) << "the read lists every record";
    // Stored stops at 4, so the job tries no further StoreHour after the throw.
    EXPECT_EQ(failing.Stored, 4) << "no further hour is tried after the failure";
    ASSERT_EQ(notes.Faults.size(), 1u) << "reported once";
    EXPECT_NE(notes.Faults[0].find("прекращено"), std::string::npos) << notes.Faults[0];
    EXPECT_EQ(outcome.HistoryFault, notes.Faults[0]);
    // Hours 23, 22 and 21 were stored before the failure; none of them has a record.
    EXPECT_EQ(failing.Records(4321, {December11(0), December11(23)}).size(), 3u);
}

// The company's server goes away in the middle of a stored read: the read
// goes on and lists every record, the failure is said once, and what was
// stored before stays stored.
TEST_F(ArchiveJobTest, AServerGoneMidReadIsReportedOnceAndTheReadGoesOn) {
    testing::PostgresServer& server = testing::PostgresServer::Shared();
    // Each run gets a new, empty database on the shared server.
    const std::string uri = server.NewDatabase();
    history::PostgresHistory company(uri);
    struct Notes : ArchiveJobObserver {
        void HistoryFailed(const std::string& text) override { Faults.push_back(text); }
        std::vector<std::string> Faults;
    } notes;
    ArchiveJob job(session, Day(&company), &notes);
    std::vector<hours::HourNumber> listed;
    int hours = 0;
    while (!job.Done()) {
        if (const auto step = job.Step()) {
            if (step->Found) {
                listed.push_back(HourNumberOf(step->Hour));
            }
            // Dropping every connection to the database cuts the history off while the read keeps
            // going on the line.
            if (++hours == 16) { // 23:00 down to 08:00: the record of 09:00 is stored
                server.DropConnections(testing::PostgresServer::DatabaseOf(uri));
            }
        }
    }
    outcome = job.Finish();
    EXPECT_EQ(outcome.End, ArchiveEnd::Complete);
    EXPECT_EQ(listed.size(), 3u) << "the read lists every record";
    ASSERT_EQ(notes.Faults.size(), 1u) << "reported once";
    EXPECT_NE(notes.Faults[0].find("прервано"), std::string::npos) << notes.Faults[0];
    // A new connection with List access reads back what stayed stored: the 16 hours from 23:00
    // down to 08:00.
    const auto stored = history::PostgresHistory(uri, history::StoreAccess::List)
                            .Records(4321, {December11(0), December11(23)});
    EXPECT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored.front().Entry.Hour, December11(8));
}

TEST_F(ArchiveJobTest, TheListingGivesTheRecordsAsTheReadDidAndTheHoursNeverRead) {
    ArchiveJobRequest request = Day(&*history);
    request.ReadInputTypes = true; // decoded as the controller scales them
    ArchiveJob job(session, request);
    std::vector<device::TArxRecord> read;
    while (!job.Done()) {
        if (const auto step = job.Step(); step && step->Found) {
            read.push_back(step->Record);
        }
    }
    job.Finish();

    // The day and the two hours before it, which were never read.
    const hours::HourSpan range{December11(0) - 2, December11(23)};
    const StoredListing listing = ListStoredRecords(*history, 4321, range);
    EXPECT_EQ(listing.Records, read) << "decoded alike, newest first";
    EXPECT_EQ(listing.Hours, (std::vector{December11(9), December11(7), December11(5)}));
    // 24 hours less the 3 with records.
    EXPECT_EQ(listing.NoRecordHours, 21);
    EXPECT_EQ(listing.NeverRead,
              (std::vector<hours::HourSpan>{{December11(0) - 2, December11(0) - 1}}));
    // The heading types come from the stored records, i.e. the controller's types {1,0,0,0}, not
    // the model's.
    EXPECT_EQ(listing.HeadingTypes(), (device::AnalogTypes{1, 0, 0, 0}));
    EXPECT_EQ(NeverReadText(listing.NeverRead), "Не прочитано из прибора часов: 2");
    EXPECT_EQ(HourSpanText(listing.NeverRead[0]), "10.12.2026 22:00 - 10.12.2026 23:00");
}

TEST(ArchiveHours, TheHoursOfARead) {
    const struct {
        ArchiveDate From, To;
        driver::CivilDateTime Now;
        hours::HourSpan Requested;
    } cases[] = {
        {{2026, 12, 5},
         {2026, 12, 12},
         {2026, 12, 20, 10, 30, 0},
         {hours::HourOf({2026, 12, 5, 0}), hours::HourOf({2026, 12, 12, 23})}},
        {{2026, 12, 11},
         {2026, 12, 12},
         {2026, 12, 12, 10, 30, 0},
         {hours::HourOf({2026, 12, 11, 0}), hours::HourOf({2026, 12, 12, 10})}},
    };
    for (const auto& c : cases) {
        HourlyArchive line;
        device::TKT41 reading(line);
        const ArchiveReader reader(reading, c.From, c.To, c.Now);
        EXPECT_EQ(RequestedHours(reader), c.Requested);
        EXPECT_EQ(RequestedHours(c.From, c.To, c.Now), c.Requested) << "known before the read";
        // All three ways of working out the span must give the same hours.
        EXPECT_EQ(HoursOfDays(c.From, c.To, c.Now), c.Requested) << "listed up to now";
    }
}

} // namespace
} // namespace kt41::service
