#pragma once

#include "driver/OleDateTime.h"

#include <string>
#include <string_view>

namespace kt41::catalogue {

// The time a saved chart covers: dates only (an archive) or dates and times
// of day (the live readings).
struct TChartPeriod {
    driver::CivilDateTime First;
    driver::CivilDateTime Last;
    bool WithTime = false;
};

// The name proposed for a saved chart, after the configuration files':
// "R50_№ 12345 2026-12-05..2026-12-12.png", with times
// "R50_№ 12345 2026-12-12 09-30..10-45.png" (the last date is left out when
// it is the first's). serial: the serial number as the program shows it.
std::string ChartFileName(std::string_view serial, const TChartPeriod& period);

// The title drawn over a saved chart: "Архив KT-41 № 12345: 05.12.2026 – 12.12.2026",
// "Текущие показания KT-41 № 12345: 12.12.2026 9:30 – 10:45".
std::string ChartTitle(std::string_view what, std::string_view serial, const TChartPeriod& period);

} // namespace kt41::catalogue
