// The converter-code monitor's phases and the calibration arithmetic and
// texts, without a window.
#include "service/Calibration.h"
#include "catalogue/CalibrationTexts.h"
#include "service/CodeMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace kt41::service {
namespace {

using catalogue::PressPromptLines;
using catalogue::TermPromptLines;
using catalogue::ThermometerChoiceTexts;
using Codes = std::array<std::uint16_t, 2>;

// Reads numbered from 1; read n gives the codes 1000 + n and 2000 + n.
Codes ReadNumber(int n) {
    return {std::uint16_t(1000 + n), std::uint16_t(2000 + n)};
}

// Start sets Stabilising with a countdown of 5. Ticks 1–4 count down to 1. Tick 5 switches to
// Measuring with the countdown set to the sample count and nothing taken yet. Each later tick
// stores the first code of the read. So 16 samples take 21 reads.
TEST(CodeMonitor, FiveSettlingTicksThenOneSamplePerTickFromTheLastElementDown) {
    // Two counts, to show the countdown and the sample vector follow the count given to Start.
    for (const std::size_t count : {std::size_t(16), std::size_t(100)}) {
        CodeMonitor monitor;
        monitor.Start(CodeMonitor::Temperature, count);
        EXPECT_EQ(monitor.CurrentState(), CodeMonitor::Stabilising);
        EXPECT_EQ(monitor.Countdown(), 5);
        int read = 0;
        for (int countdown = 4; countdown >= 1; --countdown) {
            EXPECT_EQ(monitor.Tick(ReadNumber(++read)), CodeMonitor::Stabilising);
            EXPECT_EQ(monitor.Countdown(), countdown);
        }
        EXPECT_EQ(monitor.Tick(ReadNumber(++read)), CodeMonitor::Measuring);
        EXPECT_EQ(monitor.Countdown(), int(count));
        EXPECT_EQ(monitor.Taken(), 0u);
        while (monitor.CurrentState() == CodeMonitor::Measuring) {
            monitor.Tick(ReadNumber(++read));
            EXPECT_EQ(monitor.LatestSample(), 1000 + read);
        }
        EXPECT_EQ(monitor.CurrentState(), CodeMonitor::Finished);
        EXPECT_EQ(read, int(count) + 5) << "reads before the monitor finished";
        // Read 6 went into the last element, the last read into the first.
        const auto& samples = monitor.Samples();
        ASSERT_EQ(samples.size(), count);
        EXPECT_EQ(samples.back(), 1006);
        EXPECT_EQ(samples.front(), 1000 + read);
        // Nothing more happens, and a late cancel leaves the result alone.
        EXPECT_EQ(monitor.Tick(ReadNumber(++read)), CodeMonitor::Finished);
        monitor.Cancel();
        EXPECT_EQ(monitor.CurrentState(), CodeMonitor::Finished);
        EXPECT_EQ(samples.front(), 1000 + read - 1);
    }
}

// Two settling ticks stop it while it stabilises. Eight ticks (five settling, three samples) stop
// it while it measures. A failed read is a tick with no codes.
TEST(CodeMonitor, CancelOrAFailedReadClosesItInEitherPhase) {
    for (const int ticksBefore : {2, 8}) {
        for (const bool fail : {false, true}) {
            CodeMonitor monitor;
            monitor.Start(CodeMonitor::Temperature, 16);
            for (int n = 1; n <= ticksBefore; ++n) {
                monitor.Tick(ReadNumber(n));
            }
            if (fail) {
                EXPECT_EQ(monitor.Tick(std::nullopt), CodeMonitor::Closed);
            } else {
                monitor.Cancel();
            }
            EXPECT_EQ(monitor.CurrentState(), CodeMonitor::Closed);
            EXPECT_EQ(monitor.Tick(ReadNumber(99)), CodeMonitor::Closed);
        }
    }
}

// The pressure channel stores the second code: read 6 gives 2006 and read 21 gives 2021. A new
// Start resets every sample to zero and clears LatestSample.
TEST(CodeMonitor, ThePressureChannelKeepsTheSecondCodeAndAStartClearsTheSamples) {
    CodeMonitor monitor;
    monitor.Start(CodeMonitor::Pressure, 16);
    for (int n = 1; n <= 21; ++n) {
        monitor.Tick(ReadNumber(n));
    }
    ASSERT_EQ(monitor.CurrentState(), CodeMonitor::Finished);
    EXPECT_EQ(monitor.Samples().back(), 2006);
    EXPECT_EQ(monitor.Samples().front(), 2021);
    monitor.Start(CodeMonitor::Temperature, 20);
    EXPECT_EQ(monitor.Samples(), std::vector<double>(20, 0.0));
    EXPECT_EQ(monitor.LatestSample(), std::nullopt);
}

TEST(Calibration, MeansBecomeValuesWithTiesToEven) {
    struct Case {
        double Sum;
        double Mean;
        std::uint16_t Value;
    };
    // Worked means over 16 samples. 292008 / 16 = 18250.5 rounds to even, giving 18250. 18251.5
    // gives 18252. 18250.5625 is above the half, so it gives 18251. 30000.5 gives 30000.
    const Case cases[] = {
        {292008.0, 18250.5, 18250},    {292024.0, 18251.5, 18252}, {292009.0, 18250.5625, 18251},
        {292007.0, 18250.4375, 18250}, {96000.0, 6000.0, 6000},    {480008.0, 30000.5, 30000},
    };
    for (const Case& c : cases) {
        // Sixteen samples with that sum: fifteen equal, the rest in the last.
        std::vector<double> samples(16, std::floor(c.Sum / 16));
        samples.back() += c.Sum - std::accumulate(samples.begin(), samples.end(), 0.0);
        EXPECT_DOUBLE_EQ(MeanCode(samples), c.Mean) << c.Sum;
        EXPECT_EQ(CalibrationValue(c.Mean), c.Value) << c.Sum;
    }
    // A half rounds to even (0.5 to 0, 1.5 to 2). Values outside the 16-bit range are clamped to 0
    // and 65535.
    EXPECT_EQ(CalibrationValue(0.5), 0);
    EXPECT_EQ(CalibrationValue(1.5), 2);
    EXPECT_EQ(CalibrationValue(-3.0), 0);
    EXPECT_EQ(CalibrationValue(70000.0), 65535);
}

TEST(Calibration, TheFirstTemperaturePointNeedsAMeanOf17500) {
    std::vector<double> samples(16, 17500.0);
    EXPECT_TRUE(FirstTermPointUsable(MeanCode(samples)));
    // One sample one below lowers the mean by 1/16 = 0.0625.
    samples[0] = 17499.0; // mean 17 499.9375
    EXPECT_FALSE(FirstTermPointUsable(MeanCode(samples)));
    // 17499.94 is rejected too, so the mean is compared as it is, not rounded first.
    EXPECT_FALSE(FirstTermPointUsable(17499.94));
}

// The first argument picks between two sets of resistances, and the second picks the point. The
// pressure points are 4 and 20 mA.
TEST(Calibration, ReferencesAndPromptsOfEachPoint) {
    EXPECT_EQ(TermReference(0, 1),
              (CalibrationReference{CalibrationReference::Resistance, 1, 92.16}));
    EXPECT_EQ(TermReference(0, 2),
              (CalibrationReference{CalibrationReference::Resistance, 2, 146.07}));
    EXPECT_EQ(TermReference(1, 1),
              (CalibrationReference{CalibrationReference::Resistance, 1, 92.04}));
    EXPECT_EQ(TermReference(1, 2),
              (CalibrationReference{CalibrationReference::Resistance, 2, 146.79}));
    EXPECT_EQ(PressReference(1), (CalibrationReference{CalibrationReference::Current, 1, 4.0}));
    EXPECT_EQ(PressReference(2), (CalibrationReference{CalibrationReference::Current, 2, 20.0}));

    // "Т" is the Cyrillic letter (D0 A2), "T" the Latin one.
    const std::string cyrillicT = "\xD0\xA2";
    const std::string letters =
        cyrillicT + "1, " + cyrillicT + "2, " + cyrillicT + "3, T4, T5, T6 = ";
    // Resistances print with a decimal comma and two decimals. The temperature line depends only
    // on the point: −20 °C for point 1 and 120 °C for point 2, whichever resistance set is used.
    const std::vector<std::string> term11{"Установите значение сопротивления ",
                                          "R1 = 92,04 Ом",
                                          "",
                                          "соответствующее температурам",
                                          letters + "-20,00 °C",
                                          "и",
                                          "нажмите любую клавишу"};
    EXPECT_EQ(TermPromptLines(1, 1), term11);
    auto term02 = term11;
    term02[1] = "R1 = 146,07 Ом";
    term02[4] = letters + "120,00 °C";
    EXPECT_EQ(TermPromptLines(0, 2), term02);
    EXPECT_EQ(TermPromptLines(0, 1)[1], "R1 = 92,16 Ом");
    EXPECT_EQ(TermPromptLines(1, 2)[1], "R1 = 146,79 Ом");
    EXPECT_EQ(PressPromptLines(1),
              (std::vector<std::string>{"Установите ток 4 мА, соответствующий 0 %", "и",
                                        "нажмите любую клавишу"}));
    EXPECT_EQ(PressPromptLines(2)[0], "Установите ток 20 мА, соответствующий 100 %");
    // The padding is part of the texts and is compared exactly, trailing spaces of the second
    // entry included.
    EXPECT_EQ(
        ThermometerChoiceTexts(),
        (std::vector<std::string>{"        Pt100 W100=1.38", "        Pt100 W100=1.39        "}));
}

} // namespace
} // namespace kt41::service
