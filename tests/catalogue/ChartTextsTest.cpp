/*
 * Checks chart file names and titles built from a serial number and a period. When the period's
 * flag is false, only dates appear; when it is true, times appear as well, and a period crossing a
 * year gives both full dates.
 */
#include "catalogue/ChartTexts.h"

#include <gtest/gtest.h>

namespace kt41::catalogue {
namespace {

TEST(ChartTexts, NameAndTitleGiveTheSerialNumberAndThePeriod) {
    const struct {
        TChartPeriod Period;
        const char* Name;
        const char* Title;
    } cases[] = {
        {{{2026, 12, 5, 0, 0, 0}, {2026, 12, 12, 23, 0, 0}, false},
         "R50_№ 12345 2026-12-05..2026-12-12.png",
         "Архив KT-41 № 12345: 05.12.2026 – 12.12.2026"},
        {{{2026, 12, 12, 9, 30, 5}, {2026, 12, 12, 10, 45, 0}, true},
         "R50_№ 12345 2026-12-12 09-30..10-45.png",
         "Архив KT-41 № 12345: 12.12.2026 9:30 – 10:45"},
        {{{2026, 12, 31, 22, 5, 0}, {2027, 1, 1, 1, 0, 0}, true},
         "R50_№ 12345 2026-12-31 22-05..2027-01-01 01-00.png",
         "Архив KT-41 № 12345: 31.12.2026 22:05 – 01.01.2027 1:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChartFileName("12345", c.Period), c.Name);
        // The title's leading word is passed in, while the file name's prefix is fixed.
        EXPECT_EQ(ChartTitle("Архив", "12345", c.Period), c.Title);
    }
}

} // namespace
} // namespace kt41::catalogue
