// A listing opens a store read-only: it changes nothing, in the file or
// beside it, whatever state the file is in, and reads what was committed.
#include "HistoryFixture.h"

#include <functional>
#include <memory>

using namespace kt41::history;
using kt41::testing::Content;
using kt41::testing::Controller;

namespace fs = std::filesystem;

namespace {

class Listing : public kt41::testing::HistoryFixture {};

constexpr SerialNumber kSerial = 4711;
constexpr HourNumber kHour = 480000;
constexpr UnixTime kNow = 1735000000;

} // namespace

TEST_F(Listing, ChangesNothingInTheFileOrBesideItAndReadsWhatWasCommitted) {
    // Runs SQL on the store as a program killed after its commit: the log
    // and its index stay beside the file.
    const auto killedAfter = [&](const std::string& sql) {
        SqliteConnection db(store_, SqliteConnection::Mode::ReadWrite);
        db.Execute(sql);
        db.CheckpointOnClose(false);
    };
    const std::string fourthHour =
        "INSERT INTO records (serial, hour, found, first_read, first_read_at, last_read, "
        "last_read_at) VALUES (4711, 480003, 0, 1, 1735000000, 1, 1735000000)";
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> leave; // what lies beside the store
        std::size_t hours;
    };
    const Case cases[] = {
        {"a store nobody has open", [] { return nullptr; }, 3},
        {"a store its writer was killed with",
         [&] {
             killedAfter(fourthHour);
             return nullptr;
         },
         4},
        {"only the log of a killed writer",
         [&] {
             killedAfter(fourthHour);
             fs::remove(ShmPath(store_));
             return nullptr;
         },
         4},
        {"a store another program has open",
         [&] {
             auto other =
                 std::make_shared<SqliteConnection>(store_, SqliteConnection::Mode::ReadOnly);
             other->QueryInteger("SELECT count(*) FROM records");
             return std::shared_ptr<void>(other);
         },
         3},
    };
    for (const Case& c : cases) {
        fs::remove_all(store_.parent_path());
        {
            SqliteHistory history(store_);
            const ReadId read = history.BeginRead(Controller(kSerial), {kHour, kHour + 2}, kNow);
            for (HourNumber h = kHour; h <= kHour + 2; ++h) {
                history.StoreHour(read, {h, Content(int(h))}, kNow);
            }
            history.EndRead(read, ReadEnd::Finished, kNow);
        }
        const std::shared_ptr<void> beside = c.leave();
        const auto before = Folder();
        {
            SqliteHistory listing(store_, StoreAccess::List);
            EXPECT_EQ(listing.Records(kSerial, {kHour, kHour + 10}).size(), c.hours) << c.name;
        }
        EXPECT_EQ(Folder(), before) << c.name;
    }
}
