// The archive read's arithmetic and its ends, over a fake driver that keeps
// records by the hour asked.
#include "service/ArchiveReader.h"

#include "device/TKT41.h"
#include "driver/OleDateTime.h"
#include "support/HourlyArchiveDriver.h"

#include <gtest/gtest.h>

namespace kt41::service {
namespace {

using driver::CivilDateTime;

using testing::HourlyArchive;

// An hour key that compares with == and prints through PrintTo, so a failed comparison shows a
// readable time.
struct Hour {
    int Year, Month, Day, HourOfDay;
    bool operator==(const Hour&) const = default;
    friend void PrintTo(const Hour& h, std::ostream* os) {
        *os << h.Year << "-" << h.Month << "-" << h.Day << " " << h.HourOfDay << ":00";
    }
};

// Drops minutes and seconds, which the per-hour reads do not use.
Hour HourOf(const CivilDateTime& t) {
    return {t.Year, t.Month, t.Day, t.Hour};
}

// The driver must be declared before the model, because members are built in declaration order and
// model is built from driver.
class ArchiveReaderTest : public ::testing::Test {
protected:
    ArchiveReaderTest() { model.AttachPort(&port, nullptr); }

    HourlyArchive driver;
    driver::ComPort port;
    device::TKT41 model{driver};
};

TEST_F(ArchiveReaderTest, TheRangeRunsFromTheFirstMidnightToTheLastDaysEndOrToNow) {
    // HourCount is one less than the number of hours asked. For 5–12 Dec that is 8 × 24 = 192
    // reads and a count of 191. When the end is today at 10:30, the newest hour is 10:00: 24 + 11
    // = 35 reads, a count of 34. At 00:20, only 00:00 is read, so the count is 0.
    const struct {
        const char* What;
        ArchiveDate Start, End;
        CivilDateTime Now;
        int HourCount;
        Hour First, Last;
    } cases[] = {
        {"eight whole days",
         {2026, 12, 5},
         {2026, 12, 12},
         {2026, 12, 20, 10, 30, 0},
         191,
         {2026, 12, 12, 23},
         {2026, 12, 5, 0}},
        {"the end date is today: the range ends now",
         {2026, 12, 11},
         {2026, 12, 12},
         {2026, 12, 12, 10, 30, 0},
         34,
         {2026, 12, 12, 10},
         {2026, 12, 11, 0}},
        {"today, twenty minutes after midnight",
         {2026, 12, 12},
         {2026, 12, 12},
         {2026, 12, 12, 0, 20, 0},
         0,
         {2026, 12, 12, 0},
         {2026, 12, 12, 0}},
        {"across a year",
         {2026, 12, 31},
         {2027, 1, 1},
         {2027, 2, 1, 0, 0, 0},
         47,
         {2027, 1, 1, 23},
         {2026, 12, 31, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ArchiveReader reader(model, c.Start, c.End, c.Now);
        EXPECT_EQ(reader.HourCount(), c.HourCount);
        std::vector<Hour> asked;
        // Step indexes run from 0 up by one per hour asked, whether or not a record was found.
        EXPECT_EQ(reader.ReadAll([&](const ArchiveStep& step) {
            EXPECT_EQ(step.Index, int(asked.size()));
            asked.push_back(HourOf(step.Hour));
        }),
                  ArchiveEnd::Complete);
        ASSERT_EQ(int(asked.size()), c.HourCount + 1) << "one read per hour, newest first";
        EXPECT_EQ(asked.front(), c.First);
        EXPECT_EQ(asked.back(), c.Last);
        for (std::size_t k = 1; k < asked.size(); ++k) {
            EXPECT_NE(asked[k], asked[k - 1]) << "every hour once";
        }
        // The fake driver holds no records here, so no hour counts as found.
        EXPECT_EQ(reader.RecordsFound(), 0);
    }
}

TEST_F(ArchiveReaderTest, ARecordCarriesItsWordsItsInputTypesAndTheHourAsked) {
    HourlyArchive::Words words{};
    // The first two words pack a date and an hour, high byte first: month then two-digit year,
    // then hour then day.
    words[0] = std::uint16_t((12 << 8) | 26); // month 12, year 26
    words[1] = std::uint16_t((7 << 8) | 11);  // hour 7, day 11
    // T1 is in tenths, so 215 reads as 21.5.
    words[2] = 215;                           // T1 21.5
    words[10] = 1234;                         // input 1
    words[11] = 57;                           // input 2
    driver.Records[{2026, 12, 11, 7}] = words;
    // The input type sets the scale. Under type 1, 1234 becomes 12.34. Under type 0, 57 stays 57.
    model.Input_P[0].InputType = 1; // pressure: hundredths
    model.Input_P[1].InputType = 0; // position: whole percent

    // The end date is before now, so the whole of 11 Dec is read. Of its 24 hours, only 07:00
    // holds a record.
    ArchiveReader reader(model, {2026, 12, 11}, {2026, 12, 11}, {2026, 12, 20, 0, 0, 0});
    std::vector<ArchiveStep> found;
    reader.ReadAll([&](const ArchiveStep& step) {
        if (step.Found) {
            found.push_back(step);
        }
    });
    ASSERT_EQ(found.size(), 1u);
    const ArchiveStep& step = found[0];
    EXPECT_EQ(HourOf(step.Hour), (Hour{2026, 12, 11, 7}));
    EXPECT_EQ(step.Words, words);
    EXPECT_EQ(step.Types, (device::AnalogTypes{1, 0, 0, 0}));
    EXPECT_EQ(step.Record.Hour, 7);
    EXPECT_FLOAT_EQ(step.Record.Temp[0], 21.5f);
    EXPECT_FLOAT_EQ(step.Record.Analog[0], 12.34f);
    EXPECT_FLOAT_EQ(step.Record.Analog[1], 57.0f);
    EXPECT_EQ(reader.RecordsFound(), 1);
}

// Checks how the read ends. The fifth call fails after four steps were delivered, so there are 5
// reads and 4 steps. A call that throws ends the read as PortFailed and sets PortError. A cancel
// after the third step stops any fourth read. A cancel after the last hour still ends Complete.
TEST_F(ArchiveReaderTest, TheReadEndsAtAFailedCallAPortErrorOrACancel) {
    const struct {
        const char* What;
        int FailAt, ThrowAt, CancelAfter; // 0: never
        ArchiveEnd End;
        int Reads;     // driver calls made
        int Delivered; // steps handed on
    } cases[] = {
        {"every hour read", 0, 0, 0, ArchiveEnd::Complete, 24, 24},
        {"the fifth call unanswered", 5, 0, 0, ArchiveEnd::Failed, 5, 4},
        {"the line lost at the first call", 0, 1, 0, ArchiveEnd::PortFailed, 1, 0},
        {"cancelled after three hours", 0, 0, 3, ArchiveEnd::Cancelled, 3, 3},
        {"cancelled after the last hour", 0, 0, 24, ArchiveEnd::Complete, 24, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        HourlyArchive line;
        line.FailAtCall = c.FailAt;
        line.ThrowAtCall = c.ThrowAt;
        // A fresh driver and model for each case, since the driver's call counters would otherwise
        // carry over.
        device::TKT41 reading(line);
        reading.AttachPort(&port, nullptr);
        ArchiveReader reader(reading, {2026, 12, 11}, {2026, 12, 11}, {2026, 12, 20, 0, 0, 0});
        int delivered = 0;
        EXPECT_EQ(reader.ReadAll([&](const ArchiveStep&) {
            if (++delivered == c.CancelAfter) {
                reader.Cancel();
            }
        }),
                  c.End);
        EXPECT_EQ(line.Reads, c.Reads);
        EXPECT_EQ(delivered, c.Delivered);
        EXPECT_EQ(reader.PortError().has_value(), c.End == ArchiveEnd::PortFailed);
        EXPECT_EQ(reader.Failed(), c.End == ArchiveEnd::Failed || c.End == ArchiveEnd::PortFailed);
        // HasNext is false after every kind of end, so no further step can run.
        EXPECT_FALSE(reader.HasNext());
    }
}

// Both ends count, and at most 8 days are allowed. 5–12 Dec is 8 days, while 4–12 Dec is 9. 22 Feb
// to 1 Mar is 7 + 1 = 8 days in 2026. In 2024, 29 Feb makes it 9.
TEST(ArchiveRange, AtMostEightCalendarDaysInOrder) {
    const struct {
        ArchiveDate Start, End;
        ArchiveRangeError Error;
    } cases[] = {
        {{2026, 12, 12}, {2026, 12, 12}, ArchiveRangeError::None},
        {{2026, 12, 5}, {2026, 12, 12}, ArchiveRangeError::None},
        {{2026, 12, 4}, {2026, 12, 12}, ArchiveRangeError::MoreThanEightDays},
        {{2026, 2, 22}, {2026, 3, 1}, ArchiveRangeError::None},              // February has 28 days
        {{2024, 2, 22}, {2024, 3, 1}, ArchiveRangeError::MoreThanEightDays}, // but not in 2024
        {{2026, 12, 13}, {2026, 12, 12}, ArchiveRangeError::EndBeforeStart},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckArchiveRange(c.Start, c.End), c.Error)
            << c.Start.Year << "-" << c.Start.Month << "-" << c.Start.Day << " .. " << c.End.Year
            << "-" << c.End.Month << "-" << c.End.Day;
    }
}

} // namespace
} // namespace kt41::service
