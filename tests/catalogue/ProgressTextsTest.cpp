/*
 * Checks how a progress code and its parameter become log or status text. Contour codes take the
 * contour number from the parameter's high word and the outcome from its low word. Some codes log
 * without an Ok or error suffix, and a set of codes is ignored.
 */
#include "catalogue/ProgressTexts.h"

#include <gtest/gtest.h>

using namespace kt41::catalogue;

TEST(ProgressTexts, ContourCodesCarryTheContourInTheHighWord) {
    // 3u << 16 puts contour 3 in the high word, and a low word of 0 means success.
    const auto ok = DescribeProgress(14, 3u << 16);
    EXPECT_TRUE(ok.Logs);
    EXPECT_TRUE(ok.WithResult);
    EXPECT_FALSE(ok.Failed);
    EXPECT_EQ(ResultText(ok.Text, ok.Failed), "Запись Управления контуром 3 ... Ok.");
    // A low word of 1 marks the write as failed, and the text ends in an error.
    const auto bad = DescribeProgress(14, (3u << 16) | 1);
    EXPECT_EQ(ResultText(bad.Text, bad.Failed), "Запись Управления контуром 3 ... Ошибка.");
    const auto start = DescribeProgress(44, 2u << 16);
    EXPECT_TRUE(start.SetsStatus);
    EXPECT_FALSE(start.Logs);
    EXPECT_EQ(start.Text, "Запись Управления контуром 2 ...");
}

TEST(ProgressTexts, ExportCodeLogsWithoutResultSuffix) {
    const auto ok = DescribeProgress(17, 0);
    EXPECT_TRUE(ok.Logs);
    EXPECT_FALSE(ok.WithResult);
    EXPECT_EQ(ok.Text, "Архивные данных успешно переданы в MS Excel ...");
    EXPECT_EQ(DescribeProgress(17, 5).Text, "Ошибка передачи Архивные данных в MS Excel ...");
}

TEST(ProgressTexts, ReactionKindsAndIgnoredCodes) {
    EXPECT_TRUE(DescribeProgress(47, 0).Logs);
    EXPECT_TRUE(DescribeProgress(47, 0).SetsStatus);
    EXPECT_EQ(DescribeProgress(45, 0).Text, "Запись тока на аналоговых выходах ...");
    EXPECT_EQ(DescribeProgress(15, 0).Text, "Запись значений тока на аналоговых выходах 1 и 2 ...");
    EXPECT_TRUE(DescribeProgress(4, 0x10000).WithResult);
    // 0x10000 has a low word of zero, so it does not count as failed.
    EXPECT_FALSE(DescribeProgress(4, 0x10000).Failed); // only the low word is the outcome
    for (int code : {0, 7, 8, 20, 30, 32, 33, 36, 38, 50, 1129}) {
        EXPECT_TRUE(DescribeProgress(code, 0).Ignored()) << code;
    }
}
