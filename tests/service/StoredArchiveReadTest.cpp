// An archive read bound to the history: what is stored under which serial
// number, what a stopped read keeps, what a failing store does to the read,
// and the stored listing that gives it back as a read gives it.
#include "service/StoredArchiveRead.h"

#include "catalogue/HistoryTexts.h"
#include "device/TKT41.h"
#include "history/HistoryError.h"
#include "history/SqliteHistory.h"
#include "service/ArchiveHours.h"
#include "service/Session.h"
#include "service/StoredListing.h"
#include "support/HourlyArchiveDriver.h"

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
    // Each of the first two words packs two date fields, one in its high byte and one in its low
    // byte, which together give 11 December 2026 with the hour in the high byte of the second
    // word. Word 2 carries T1, so the three records differ, as the later check of Words[2] against
    // 207 shows.
    HourlyArchive::Words words{};
    words[0] = std::uint16_t((12 << 8) | 26);
    words[1] = std::uint16_t((hour << 8) | 11);
    words[2] = std::uint16_t(t1);
    words[10] = 1234;
    return words;
}

// Gives the history's hour number for an hour of that day; every span and stored entry below is
// keyed by this number.
history::HourNumber December11(int hour) {
    return history::HourOf({2026, 12, 11, hour});
}

class StoredArchiveReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kt41_stored_read_XXXXXX").string();
        // mkdtemp replaces the six X in place, so the string's own buffer is passed; a failed
        // ASSERT here ends the test before any database is opened.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The history sits in an optional so that TearDown can close the database before its
        // folder is removed.
        history.emplace(folder / "archive.sqlite");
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
        // The first input's type is stored with each record, which is why the stored types read
        // {1, 0, 0, 0}.
        session.Model().Input_P[0].InputType = 1;
    }
    void TearDown() override {
        // The database is closed before remove_all, so its file is no longer held open when the
        // folder goes.
        history.reset();
        std::filesystem::remove_all(folder);
    }

    // Reads 11 December 2026 (24 hours), storing each step before it is
    // "listed"; returns the hours listed with a record.
    std::vector<history::HourNumber> ReadDay(StoredArchiveRead& stored, int cancelAfter = 0) {
        // From and to are the same day and "now" lies nine days later, so all 24 hours of the day
        // are requested, newest first, as the stopped-read test relies on.
        ArchiveReader reader(session.Model(), {2026, 12, 11}, {2026, 12, 11},
                             {2026, 12, 20, 0, 0, 0});
        std::vector<history::HourNumber> listed;
        int steps = 0;
        // Every step is stored before it is listed, so whatever a caller has seen is already in
        // the history. With cancelAfter 0 the count never matches, since steps is already 1 at the
        // first step.
        end = reader.ReadAll([&](const ArchiveStep& step) {
            stored.Store(step);
            if (step.Found) {
                listed.push_back(HourNumberOf(step.Hour));
            }
            if (++steps == cancelAfter) {
                reader.Cancel();
            }
        });
        // How the read ended decides whether the history records it as Finished or Stopped.
        stored.End(end);
        return listed;
    }

    std::filesystem::path folder;
    HourlyArchive driver;
    Session session{driver};
    std::optional<history::SqliteHistory> history;
    // Each ReadDay overwrites this; the default only counts before any read.
    ArchiveEnd end = ArchiveEnd::Complete;
};

TEST_F(StoredArchiveReadTest, StoresEveryHourUnderTheControllersSerialNumber) {
    // A configuration loaded from a file: the identity read must leave it alone.
    session.Model().ParamDevice.SerialNumber = 999;
    // The clock is fixed, so the times written with the read do not depend on when the test runs.
    StoredArchiveRead stored(*history, [] { return history::UnixTime(1'800'000'000); });
    ASSERT_EQ(stored.Begin(session, {December11(0), December11(23)}),
              StoredArchiveRead::Start::Storing);
    // Begin takes the serial number from the controller into the stored read, not into the loaded
    // configuration: the model keeps 999 while Serial() gives the 4321 from the identity block.
    EXPECT_EQ(session.Model().ParamDevice.SerialNumber, 999);
    EXPECT_EQ(stored.Serial(), 4321u);

    ReadDay(stored);
    EXPECT_EQ(end, ArchiveEnd::Complete);
    // Only the three hours with a record count as new, although all 24 hours are stored below.
    EXPECT_EQ(stored.NewHours(), 3);
    EXPECT_FALSE(stored.TakeFault());

    // Entries come back oldest first, so index 7 is hour 7.
    const auto hours = history->Records(4321, {December11(0), December11(23)});
    ASSERT_EQ(hours.size(), 24u) << "records and \"no record\" alike";
    EXPECT_EQ(hours[7].Entry.Hour, December11(7));
    ASSERT_TRUE(hours[7].Entry.Record);
    // 207 is the T1 that RecordWords(7, 200 + 7) wrote.
    EXPECT_EQ(hours[7].Entry.Record->Words[2], 207);
    EXPECT_EQ(hours[7].Entry.Record->Types, (history::InputTypes{1, 0, 0, 0}));
    // An hour without a record is stored as an entry whose Record is empty.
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
    EXPECT_EQ(reads[0].Requested, (history::HourSpan{December11(0), December11(23)}));

    // Read again: nothing new.
    StoredArchiveRead again(*history);
    ASSERT_EQ(again.Begin(session, {December11(0), December11(23)}),
              StoredArchiveRead::Start::Storing);
    ReadDay(again);
    // Every hour is already stored, so none counts as new and no entry is added a second time.
    EXPECT_EQ(again.NewHours(), 0);
    EXPECT_EQ(history->Records(4321, {December11(0), December11(23)}).size(), 24u);
}

TEST_F(StoredArchiveReadTest, AStoppedReadKeepsEveryHourListed) {
    const struct {
        const char* What;
        int FailAt, ThrowAt, CancelAfter;
    } cases[] = {
        {"no answer at the 18th hour", 2 + 18, 0, 0}, // after the identity read
        {"the line lost at the 18th hour", 0, 2 + 18, 0},
        {"cancelled after 18 hours", 0, 0, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts on a fresh database, so the first read of serial 4321 is this case's
        // own read.
        history.reset();
        std::filesystem::remove_all(folder / "archive.sqlite");
        history.emplace(folder / "archive.sqlite");
        driver.Calls.clear();
        driver.FailAtCall = c.FailAt;
        driver.ThrowAtCall = c.ThrowAt;

        StoredArchiveRead stored(*history);
        ASSERT_EQ(stored.Begin(session, {December11(0), December11(23)}),
                  StoredArchiveRead::Start::Storing);
        // Whether the line falls silent, the driver throws, or the caller cancels, the read stops
        // after 18 answered hours.
        const auto listed = ReadDay(stored, c.CancelAfter);
        EXPECT_NE(end, ArchiveEnd::Complete);
        // Hours 23 .. 6 were answered, so 9 and 7 were listed.
        EXPECT_EQ(listed, (std::vector{December11(9), December11(7)}));
        const auto hours = history->Records(4321, {December11(0), December11(23)});
        // The 18 entries are hours 23 down to 6, stored as they were answered; hour 5 and the
        // hours before it were never read.
        ASSERT_EQ(hours.size(), 18u);
        EXPECT_EQ(hours.front().Entry.Hour, December11(6));
        // A read that ends other than Complete is kept as Stopped.
        EXPECT_EQ(history->Reads(4321).at(0).State, history::ReadState::Stopped);
    }
}

TEST_F(StoredArchiveReadTest, AReadLeftByAnExceptionEndsStopped) {
    {
        // Begin is called without End, so the destructor at the closing brace is what closes the
        // read.
        StoredArchiveRead stored(*history);
        ASSERT_EQ(stored.Begin(session, {December11(0), December11(23)}),
                  StoredArchiveRead::Start::Storing);
    }
    // The read left open is recorded as Stopped, not as still running.
    const auto reads = history->Reads(4321);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].State, history::ReadState::Stopped);
}

TEST_F(StoredArchiveReadTest, WithoutTheIdentityNothingIsStored) {
    // The first driver call, the identity read, gets no answer.
    driver.FailAtCall = 1;
    StoredArchiveRead stored(*history);
    EXPECT_EQ(stored.Begin(session, {December11(0), December11(23)}),
              StoredArchiveRead::Start::IdentityNotRead);
    // Without a serial number there is nothing to store under, so Storing is false from the start.
    EXPECT_FALSE(stored.Storing());
    // The archive read itself still runs to the end; Store simply keeps nothing.
    ReadDay(stored);
    EXPECT_EQ(end, ArchiveEnd::Complete);
    EXPECT_TRUE(history->Controllers().empty());
}

// A history whose storing fails from the n-th hour on (a full disk).
class FailingHistory : public history::ArchiveHistory {
public:
    // Every call except StoreHour goes straight to a real SQLite history in the given file, so
    // reads, listings and read states behave as usual.
    explicit FailingHistory(const std::filesystem::path& file) : store_(file) {}
    int FailFrom = 0;
    int Stored = 0;

    history::StoreOutcome StoreHour(history::ReadId read, const history::ArchiveHour& hour,
                                    history::UnixTime at) override {
        // The counter rises before the check, so Stored counts attempts. With FailFrom 4, hours
        // one to three are stored and the fourth throws; with FailFrom left at 0, even the first
        // throws.
        if (++Stored >= FailFrom) {
            throw history::HistoryError(history::HistoryFault::NoSpace, Location());
        }
        return store_.StoreHour(read, hour, at);
    }
    std::string Location() const override { return store_.Location(); }
    history::ReadId BeginRead(const history::ControllerIdentity& controller,
                              history::HourSpan requested, history::UnixTime at) override {
        return store_.BeginRead(controller, requested, at);
    }
    void EndRead(history::ReadId read, history::ReadEnd end, history::UnixTime at) override {
        store_.EndRead(read, end, at);
    }
    std::vector<history::StoredHour> Records(history::SerialNumber serial,
                                             history::HourSpan range) const override {
        return store_.Records(serial, range);
    }
    std::optional<history::HourNumber> NewestRecordHour(history::SerialNumber s) const override {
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
    history::IntegrityReport CheckIntegrity() const override { return store_.CheckIntegrity(); }

private:
    history::SqliteHistory store_;
};

TEST_F(StoredArchiveReadTest, AFailingStoreIsReportedOnceAndTheReadGoesOn) {
    FailingHistory failing(folder / "failing.sqlite");
    // The day is read newest first, so hours 23, 22 and 21 are stored and hour 20 is the one that
    // throws.
    failing.FailFrom = 4;
    StoredArchiveRead stored(failing);
    ASSERT_EQ(stored.Begin(session, {December11(0), December11(23)}),
              StoredArchiveRead::Start::Storing);
    const auto listed = ReadDay(stored);
    EXPECT_EQ(end, ArchiveEnd::Complete);
    EXPECT_EQ(listed.size(), 3u) << "the read lists every record";
    // After the first failure, storing stops for the rest of the read, so StoreHour is never
    // called again.
    EXPECT_EQ(failing.Stored, 4) << "no further hour is tried after the failure";
    EXPECT_FALSE(stored.Storing());
    const auto fault = stored.TakeFault();
    ASSERT_TRUE(fault);
    // The message must say that storing has stopped; the whole text is printed if the check fails.
    EXPECT_NE(fault->find("прекращено"), std::string::npos) << *fault;
    EXPECT_FALSE(stored.TakeFault()) << "reported once";
    // Only the three hours stored before the failure are in the file, all of them without a
    // record.
    EXPECT_EQ(failing.Records(4321, {December11(0), December11(23)}).size(), 3u);
}

TEST_F(StoredArchiveReadTest, TheListingGivesTheRecordsAsTheReadDidAndTheHoursNeverRead) {
    StoredArchiveRead stored(*history);
    ASSERT_EQ(stored.Begin(session, {December11(0), December11(23)}),
              StoredArchiveRead::Start::Storing);
    ArchiveReader reader(session.Model(), {2026, 12, 11}, {2026, 12, 11}, {2026, 12, 20, 0, 0, 0});
    std::vector<device::TArxRecord> read;
    // Reads the day as ReadDay does, keeping each decoded record in read order so it can be
    // compared with the listing.
    stored.End(reader.ReadAll([&](const ArchiveStep& step) {
        stored.Store(step);
        if (step.Found) {
            read.push_back(step.Record);
        }
    }));

    // The day and the two hours before it, which were never read.
    const history::HourSpan range{December11(0) - 2, December11(23)};
    // The listing is built from the history alone, for serial 4321 over the widened range.
    const StoredListing listing = ListStoredRecords(*history, 4321, range);
    EXPECT_EQ(listing.Records, read) << "decoded alike, newest first";
    EXPECT_EQ(listing.Hours, (std::vector{December11(9), December11(7), December11(5)}));
    // 21 is the 24 read hours less the three with a record; the two never-read hours are not
    // counted here.
    EXPECT_EQ(listing.NoRecordHours, 21);
    // The two never-read hours, 22:00 and 23:00 of 10 December, form a single span.
    EXPECT_EQ(listing.NeverRead,
              (std::vector<history::HourSpan>{{December11(0) - 2, December11(0) - 1}}));
    // The heading takes the input types stored with the records.
    EXPECT_EQ(listing.HeadingTypes(), (device::AnalogTypes{1, 0, 0, 0}));
    EXPECT_EQ(NeverReadText(listing.NeverRead), "Не прочитано из прибора часов: 2");
    EXPECT_EQ(HourSpanText(listing.NeverRead[0]), "10.12.2026 22:00 - 10.12.2026 23:00");
}

TEST(ArchiveHours, TheHoursOfARead) {
    const struct {
        ArchiveDate From, To;
        driver::CivilDateTime Now;
        history::HourSpan Requested;
    } cases[] = {
        {{2026, 12, 5},
         {2026, 12, 12},
         {2026, 12, 20, 10, 30, 0},
         {history::HourOf({2026, 12, 5, 0}), history::HourOf({2026, 12, 12, 23})}},
        {{2026, 12, 11},
         {2026, 12, 12},
         {2026, 12, 12, 10, 30, 0},
         {history::HourOf({2026, 12, 11, 0}), history::HourOf({2026, 12, 12, 10})}},
    };
    // The second case ends at hour 10 because "now" falls at 10:30 on its last day; the first ends
    // at 23 because "now" lies after its range.
    for (const auto& c : cases) {
        HourlyArchive line;
        device::TKT41 reading(line);
        const ArchiveReader reader(reading, c.From, c.To, c.Now);
        EXPECT_EQ(RequestedHours(reader), c.Requested);
        // RequestedHours can also be computed without a reader, and HoursOfDays yields the same
        // span clipped at now.
        EXPECT_EQ(RequestedHours(c.From, c.To, c.Now), c.Requested) << "known before the read";
        EXPECT_EQ(HoursOfDays(c.From, c.To, c.Now), c.Requested) << "listed up to now";
    }
}

} // namespace
} // namespace kt41::service
