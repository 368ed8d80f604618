#include "gui/ColumnFit.h"

#include <gtest/gtest.h>

namespace kt41::gui {
namespace {

// Ten pixels a character.
int Chars(const QString& text) {
    return int(text.size()) * 10;
}

TEST(ColumnFit, NarrowestWidthBreaksAtBlanksAndKeepsTheTextsOwnBreaks) {
    const struct {
        const char* Text;
        int Lines;
        int Width;
    } cases[] = {
        {"Т1, °C", 2, 30},           // "Т1," / "°C"
        {"Т1, °C", 1, 60},           // whole
        {"tнар 1н-1к, час", 2, 100}, // "tнар" / "1н-1к, час"
        {"tнар 1н-1к, час", 3, 60},  // "1н-1к," is the widest word
        {"ДЗС конт. 1", 2, 70},      // "ДЗС" / "конт. 1"
        {"Поз., \n%", 2, 50},        // its own break, the blank before it dropped
        {"Поз., \n%", 1, 50},        // no fewer lines than its own
        {"P, \nМПа в час", 3, 50},   // the spare line breaks the wider own line
        {"Подпитка верх.", 2, 80},   // "Подпитка" / "верх."
        {"", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NarrowestWidth(QString::fromUtf8(c.Text), c.Lines, Chars), c.Width)
            << c.Text << " in " << c.Lines;
    }
}

TEST(ColumnFit, SpreadWidthsSharesTheRoomLeftAndNeverNarrowsAColumn) {
    EXPECT_EQ(SpreadWidths({50, 60, 70}, 190), (std::vector<int>{54, 63, 73}));
    EXPECT_EQ(SpreadWidths({50, 60, 70}, 180), (std::vector<int>{50, 60, 70}));
    EXPECT_EQ(SpreadWidths({50, 60, 70}, 100), (std::vector<int>{50, 60, 70})); // scrolls
    EXPECT_EQ(SpreadWidths({}, 100), (std::vector<int>{}));
}

} // namespace
} // namespace kt41::gui
