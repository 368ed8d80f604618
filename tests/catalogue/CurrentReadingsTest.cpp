/*
 * Checks the formatting of single readings and headings. Temperatures are signed tenths, analog
 * values are scaled by input type, sensor bits read as alarm or normal, and headings are split at
 * the break passed in.
 */
#include "catalogue/CurrentReadings.h"
#include "catalogue/InputTypes.h"

#include <gtest/gtest.h>

using namespace kt41::catalogue;

TEST(CurrentReadings, ValueTexts) {
    // 0xFF9C is -100 tenths.
    EXPECT_EQ(TemperatureText(0xFF9C, "."), "-10.0");
    EXPECT_EQ(TemperatureText(std::uint16_t(-253), ","), "-25,3");
    EXPECT_EQ(TemperatureText(215, "."), "21.5");
    EXPECT_EQ(AnalogValueText(250, 0, "."), "250");
    EXPECT_EQ(AnalogValueText(250, 1, "."), "2.50");
    EXPECT_EQ(AnalogValueText(45, 2, ","), "0,45");
    // Type 7 has no scale, so the raw value is shown.
    EXPECT_EQ(AnalogValueText(65535, 7, "."), "65535");
    EXPECT_EQ(SensorStateText(0x0201, 0), "Авария");
    EXPECT_EQ(SensorStateText(0x0201, 1), "Норма");
    EXPECT_EQ(SensorStateText(0x0201, 9), "Авария");
}

TEST(CurrentReadings, InputTypeHeadings) {
    EXPECT_EQ(InputTypeHeading(0, "\r\n"), "Поз., \r\n%");
    EXPECT_EQ(InputTypeHeading(1, "\r\n"), "P, \r\nМПа");
    // The flow heading ignores the break it is given.
    EXPECT_EQ(InputTypeHeading(2, "\r\n"), "Расход, м3/ч"); // no line break
    EXPECT_EQ(InputTypeHeading(1, ""), "P, МПа");
    EXPECT_EQ(InputTypeHeading(3, "\r\n"), "");
    EXPECT_EQ(kTemperatureHeaders[0], "Т1, °C");
    EXPECT_EQ(kSensorAndHoursHeaders[13], "tнар 2н-2к, час");
}
