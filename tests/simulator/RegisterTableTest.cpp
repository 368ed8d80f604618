// The simulator's own table of the register map: every field inside its
// block's words, no two fields of a layout on the same bits, the blocks in
// address order without overlap, and fields found by their path.
#include "simulator/RegisterTable.h"

#include <gtest/gtest.h>

#include <map>

namespace kt41::sim {
namespace {

TEST(RegisterTable, BlocksFollowEachOtherWithoutOverlap) {
    for (std::size_t k = 0; k < kBlocks.size(); ++k) {
        const BlockEntry& b = kBlocks[k];
        SCOPED_TRACE(std::string(b.Name));
        EXPECT_EQ(std::size_t(b.Id), k);
        EXPECT_EQ(BlockNamed(b.Name), b.Id);
        EXPECT_EQ(BlockAt(b.First), b.Id);
        EXPECT_EQ(BlockAt(std::uint16_t(b.First + b.Count - 1)), b.Id);
        EXPECT_LE(b.Writable, b.Count);
        if (k > 0) {
            EXPECT_GE(b.First, kBlocks[k - 1].First + kBlocks[k - 1].Count);
        }
    }
    EXPECT_FALSE(BlockAt(0x0378)); // after contour 1's 120 words
}

TEST(RegisterTable, FieldsLieInsideTheirBlockAndNeverShareABit) {
    // The size of each layout: that of the first block laid out by it.
    std::map<Layout, std::uint16_t> sizes;
    for (const BlockEntry& b : kBlocks) {
        sizes.emplace(b.Words, b.Count);
    }
    std::map<std::pair<Layout, std::uint16_t>, std::uint16_t> used; // bits taken in a word
    for (const FieldEntry& f : Fields()) {
        for (int k = 0; k < f.Count; ++k) {
            const std::uint16_t word = std::uint16_t(f.Word + k * f.Stride);
            SCOPED_TRACE(std::string(f.Name) + " " + std::to_string(k + f.FirstIndex));
            EXPECT_LT(word, sizes.at(f.Of));
            EXPECT_LE(f.Shift + f.Bits, 16);
            const Field field{word, f.Shift, f.Bits, f.Signed};
            std::uint16_t& bits = used[{f.Of, word}];
            // The archive answer's month and year share a word with each other only.
            EXPECT_EQ(bits & field.Mask(), 0) << "bits given twice";
            bits = std::uint16_t(bits | field.Mask());
        }
    }
}

TEST(RegisterTable, FieldsByPathAndTheirBits) {
    struct Row {
        const char* Path;
        Block In;
        std::uint16_t Word;
        std::uint16_t Mask;
        bool Signed;
    };
    const Row rows[] = {
        {"contour1.Tout1", Block::Contour1, 2, 0xFFFF, true},
        {"contour2.Calendar_Pump28", Block::Contour2, 106, 0xFFFF, false},
        {"contour1.Pump_Main", Block::Contour1, 69, 0x0020, false},
        {"contour4.Pump_Main", Block::Contour4, 0, 0x0020, false},
        {"contour3.T_action", Block::Contour3, 19, 0xFFFF, true},
        {"contours.ConturCtrlMode4", Block::ContourTable, 7, 0x00FF, false},
        {"thermometers.Alarm6", Block::Thermometers, 11, 0x00F0, false},
        {"analog.MaxVal4", Block::AnalogInputs, 11, 0xFFFF, false},
        {"device.NO_M8", Block::Device, 20, 0xFFFF, false},
        {"device.NO_MP2", Block::Device, 22, 0xFFFF, false},
        {"manual.ManualMode3", Block::Manual, 0, 0x0004, false},
        {"current.Events0", Block::Current, 0, 0xFFFF, false},
        {"archive-answer.Hour", Block::ArchiveAnswer, 2, 0xFF00, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Path);
        const auto path = FindPath(r.Path);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->In, r.In);
        EXPECT_EQ(path->At.Word, r.Word);
        EXPECT_EQ(path->At.Mask(), r.Mask);
        EXPECT_EQ(path->At.Signed, r.Signed);
    }
    for (const char* none : {"contour3.Tout1", "contour1.Tout9", "contour1.Tout0", "contour5.PK",
                             "PK", "device.NO_M9", "current.Events4"}) {
        EXPECT_FALSE(FindPath(none)) << none;
    }
    // A field keeps the other bits of its word.
    std::array<std::uint16_t, 12> words{};
    words[1] = 0x0013;
    FindPath("thermometers.Func1")->At.Set(words, 6);
    EXPECT_EQ(words[1], 0x0016);
    EXPECT_EQ(FindPath("thermometers.Alarm1")->At.Get(words), 1);
    std::array<std::uint16_t, 120> contour{};
    FindPath("contour1.T_alarm_min")->At.Set(contour, -30);
    EXPECT_EQ(contour[28], 0xFFE2);
    EXPECT_EQ(FindPath("contour1.T_alarm_min")->At.Get(contour), -30);
}

} // namespace
} // namespace kt41::sim
