// The access rules of the register map as docs/protocol.md states them: every
// block of the page's map gets each kind of request, and the answer is the one
// the page names. kPageMap below is the page's table "Register map".
#include "RequestPdus.h"
#include "simulator/Controller.h"

#include "modbus/Standard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kt41::sim {
namespace {

using namespace testing;

constexpr std::uint8_t kOk = 0; // no exception

// The exception code of an answer, kOk for a normal answer.
std::uint8_t Outcome(const Reply& reply) {
    // As Modbus defines, an exception answer sets the top bit of the echoed function code and puts
    // the exception code in the second byte.
    EXPECT_TRUE(reply.Send);
    EXPECT_GE(reply.Pdu.size(), 2u);
    if (reply.Pdu.size() < 2) {
        // 0xFF marks an answer too short to carry either byte, and it matches no expected outcome.
        return 0xFF;
    }
    return (reply.Pdu[0] & 0x80) != 0 ? reply.Pdu[1] : kOk;
}

enum class Writes {
    No,        // read only
    Registers, // any run of the first `Writable` words
    Whole,     // the whole block in one request only
};

// One block of the register map: its first address, its size in words, how it may be written, and
// how many leading words a Registers write may touch.
struct MapRow {
    const char* Name;
    std::uint16_t First;
    std::uint16_t Count;
    Writes Write;
    std::uint16_t Writable;
    // Words a whole write sends; empty: the block's own words, read first.
    std::vector<std::uint16_t> Sample;
};

// docs/protocol.md, "Register map".
const std::vector<MapRow> kPageMap{
    {"general registers", 0x0000, 256, Writes::Registers, 256, {}},
    {"identity", 0x0100, 23, Writes::No, 0, {}},
    {"contour table", 0x0200, 8, Writes::Whole, 8, {}},
    {"contour 1", 0x0300, 120, Writes::Whole, 120, {}},
    {"contour 2", 0x0400, 120, Writes::Whole, 120, {}},
    {"contour 3", 0x0500, 21, Writes::Whole, 21, {}},
    {"contour 4", 0x0600, 21, Writes::Whole, 21, {}},
    {"thermometer inputs", 0x0700, 12, Writes::Whole, 12, {}},
    {"4-20 mA inputs", 0x0710, 12, Writes::Whole, 12, {}},
    {"device parameters", 0x0800, 23, Writes::Whole, 23, {}},
    {"calibration", 0x0900, 5, Writes::Whole, 5, {}},
    {"manual state", 0x0A00, 12, Writes::Registers, 7, {}},
    {"valve drive command", 0x0A10, 10, Writes::Whole, 10, {}},
    {"current data", 0x0B00, 21, Writes::No, 0, {}},
    {"converter codes", 0x0B20, 2, Writes::No, 0, {}},
    {"clock", 0x0C00, 6, Writes::Whole, 6, {2031, 7, 14, 9, 30, 0}},
    {"archive request", 0x0D00, 4, Writes::Whole, 4, {2024, 2, 29, 23}},
    {"archive answer", 0x0D10, 19, Writes::No, 0, {}},
};

struct Case {
    std::string What;
    std::vector<std::uint8_t> Pdu;
    std::uint8_t Expected;
};

// Every kind of request against one block of the map.
std::vector<Case> CasesFor(Controller& c, const MapRow& row) {
    // For contour 1, 0x0300 + 120 - 1 gives 0x0377, the last word before the gap that the second
    // test reads at 0x0378.
    const std::uint16_t last = std::uint16_t(row.First + row.Count - 1);
    // The general registers hold 256 words, more than one read may ask for, so only the first
    // kMaxReadRegisters words are read.
    const std::uint16_t readable = std::min<std::uint16_t>(row.Count, modbus::kMaxReadRegisters);
    std::vector<Case> cases{
        {"read of the whole block", Read(row.First, readable), kOk},
        {"read of its last word", Read(last, 1), kOk},
        {"read running past its end", Read(last, 2), modbus::kIllegalDataAddress},
    };
    // A block at address 0 has no word before it to start from.
    if (row.First > 0) {
        cases.push_back(
            {"read starting before it", Read(row.First - 1, 2), modbus::kIllegalDataAddress});
    }
    std::vector<std::uint16_t> sample = row.Sample;
    // Without a sample, the write sends back the words just read, which are values the block
    // already holds; the clock and the archive request supply a date of their own instead.
    if (sample.empty()) {
        sample = Registers(c.Handle(1, Read(row.First, readable)));
    }
    switch (row.Write) {
    case Writes::No:
        cases.push_back(
            {"write of the whole block", Write(row.First, sample), modbus::kIllegalDataAddress});
        cases.push_back({"write of one word", Write(last, {0}), modbus::kIllegalDataAddress});
        break;
    case Writes::Whole:
        cases.push_back({"write of the whole block", Write(row.First, sample), kOk});
        // A one-word block has no part smaller than the whole.
        if (row.Count > 1) {
            cases.push_back({"write of its first word alone", Write(row.First, {sample[0]}),
                             modbus::kIllegalDataAddress});
            cases.push_back({"write of all but its first word",
                             Write(row.First + 1, {sample.begin() + 1, sample.end()}),
                             modbus::kIllegalDataAddress});
        }
        break;
    case Writes::Registers: {
        // The word written is the one it holds: a value the block takes.
        const std::uint16_t lastWritable = std::uint16_t(row.First + row.Writable - 1);
        const std::uint16_t held = Registers(c.Handle(1, Read(lastWritable, 1))).at(0);
        cases.push_back({"write of its last writable word", Write(lastWritable, {held}), kOk});
        cases.push_back({"write running past its writable words", Write(lastWritable, {held, held}),
                         modbus::kIllegalDataAddress});
        break;
    }
    }
    return cases;
}

TEST(AccessRules, EveryBlockAnswersEachKindOfRequestAsThePageSays) {
    for (const MapRow& row : kPageMap) {
        // Each row gets a fresh controller, so a write to one block cannot change what another row
        // reads as its sample.
        Controller c;
        for (const Case& k : CasesFor(c, row)) {
            SCOPED_TRACE(std::string(row.Name) + ": " + k.What);
            EXPECT_EQ(Outcome(c.Handle(1, k.Pdu)), k.Expected);
        }
    }
}

TEST(AccessRules, RequestsOutsideTheMapOrItsFunctionsAreRefused) {
    // 0x0378 follows contour 1's 120 words. 126 registers is one more than a read may ask for, and
    // 124 one more than function 16 may write. The byte-count PDU asks for one register but states
    // 4 bytes. Functions the map does not serve are refused as illegal function, not as a bad
    // address. The 20-word read of function 23 runs past the 19-word archive answer.
    const std::vector<Case> cases{
        {"an address outside every block", Read(0x0F00, 1), modbus::kIllegalDataAddress},
        {"the gap after a contour block", Read(0x0378, 1), modbus::kIllegalDataAddress},
        {"a read across two adjacent blocks", Read(0x00FF, 2), modbus::kIllegalDataAddress},
        {"a read of no register", Read(0x0000, 0), modbus::kIllegalDataValue},
        {"a read of 126 registers", Read(0x0000, 126), modbus::kIllegalDataValue},
        {"a write of 124 registers", Write(0x0000, std::vector<std::uint16_t>(124, 0)),
         modbus::kIllegalDataValue},
        {"a byte count that does not match",
         {0x10, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x01},
         modbus::kIllegalDataValue},
        {"function 06, write single register",
         {0x06, 0x00, 0x00, 0x00, 0x01},
         modbus::kIllegalFunction},
        {"function 04, read input registers",
         {0x04, 0x0B, 0x00, 0x00, 0x15},
         modbus::kIllegalFunction},
        {"function 01, read coils", {0x01, 0x00, 0x00, 0x00, 0x01}, modbus::kIllegalFunction},
        {"a clock setting that is no date", Write(0x0C00, {2024, 2, 30, 0, 0, 0}),
         modbus::kIllegalDataValue},
        {"a clock setting outside its years", Write(0x0C00, {2100, 1, 1, 0, 0, 0}),
         modbus::kIllegalDataValue},
        {"an archive request for hour 24", ReadWrite(0x0D10, 19, 0x0D00, {2024, 1, 1, 24}),
         modbus::kIllegalDataValue},
        {"function 23 whose read leaves its block", ReadWrite(0x0D10, 20, 0x0D00, {2024, 1, 1, 1}),
         modbus::kIllegalDataAddress},
        {"function 23 writing a read-only block", ReadWrite(0x0D10, 19, 0x0B00, {1, 2, 3, 4}),
         modbus::kIllegalDataAddress},
    };
    Controller c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        EXPECT_EQ(Outcome(c.Handle(1, k.Pdu)), k.Expected);
    }
}

TEST(AccessRules, ArchiveRequestReadsBackAndTheAnswerIsEmptyBeforeAnyRequest) {
    Controller c;
    // No request yet: the answer says "no record", the request reads as zeros.
    const Reply before = c.Handle(1, Read(0x0D10, 19));
    EXPECT_EQ(Outcome(before), kOk);
    EXPECT_EQ(Registers(before), std::vector<std::uint16_t>(19, 0));
    EXPECT_EQ(Registers(c.Handle(1, Read(0x0D00, 4))), std::vector<std::uint16_t>(4, 0));

    // Function 23 writes the request and reads the answer in one exchange.
    ASSERT_EQ(Outcome(c.Handle(1, ReadWrite(0x0D10, 19, 0x0D00, {2024, 3, 1, 6}))), kOk);
    EXPECT_EQ(Registers(c.Handle(1, Read(0x0D00, 4))), (std::vector<std::uint16_t>{2024, 3, 1, 6}));
    // A refused request, whether for its values or for its read, changes nothing.
    c.Handle(1, ReadWrite(0x0D10, 19, 0x0D00, {2024, 13, 1, 6}));
    c.Handle(1, ReadWrite(0x0D10, 20, 0x0D00, {2025, 1, 1, 1}));
    EXPECT_EQ(Registers(c.Handle(1, Read(0x0D00, 4))), (std::vector<std::uint16_t>{2024, 3, 1, 6}));
}

TEST(AccessRules, ARefusedClockWriteLeavesTheClockAlone) {
    Controller c;
    c.SetClock(DateTime{2030, 6, 1, 8, 0, 0});
    // A single clock word is refused, because the clock block takes only whole writes.
    c.Handle(1, Write(0x0C04, {59})); // the minute alone
    // June has no 31st, so this whole write is refused as well.
    c.Handle(1, Write(0x0C00, {2030, 6, 31, 8, 0, 0}));
    EXPECT_EQ(c.Clock().Day, 1);
    EXPECT_EQ(c.Clock().Hour, 8);
    // The minute is only bounded, allowing for the clock having advanced since it was set.
    EXPECT_LT(c.Clock().Minute, 2);
}

} // namespace
} // namespace kt41::sim
