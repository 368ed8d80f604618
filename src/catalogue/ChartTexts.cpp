/*
 * Builds the proposed file name and the drawn title of a saved chart from a TChartPeriod. Both
 * follow the same shape: the first date, then either the last date or the two times of day, where
 * the last date appears only when it differs from the first. The file name uses hyphenated dates
 * and times; the title uses dotted dates and colon times.
 */
#include "ChartTexts.h"

#include "ModelTexts.h"

#include <cstdio>

namespace kt41::catalogue {

namespace {

bool SameDay(const driver::CivilDateTime& a, const driver::CivilDateTime& b) {
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

template <class... Numbers>
std::string Formatted(const char* format, Numbers... numbers) {
    // 32 bytes covers every format used here. snprintf truncates a wider result instead of writing
    // past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, format, numbers...);
    return text;
}

// "2026-12-05" and "09-30": no character a file name may not hold.
std::string FileDate(const driver::CivilDateTime& t) {
    return Formatted("%04d-%02d-%02d", t.Year, t.Month, t.Day);
}
std::string FileTime(const driver::CivilDateTime& t) {
    return Formatted("%02d-%02d", t.Hour, t.Minute);
}

std::string ShownDate(const driver::CivilDateTime& t) {
    return Formatted("%02d.%02d.%04d", t.Day, t.Month, t.Year);
}
std::string ShownTime(const driver::CivilDateTime& t) {
    // The hour has no padding, so the title shows "9:30", not "09:30".
    return Formatted("%d:%02d", t.Hour, t.Minute);
}

} // namespace

std::string ChartFileName(std::string_view serial, const TChartPeriod& period) {
    std::string name =
        std::string(kFileNamePrefix) + std::string(serial) + " " + FileDate(period.First);
    if (period.WithTime) {
        name += " " + FileTime(period.First) + "..";
        // For example, First 2026-12-12 23:00 and Last 2026-12-13 01:15 give "… 2026-12-12
        // 23-00..2026-12-13 01-15.png".
        if (!SameDay(period.First, period.Last)) {
            name += FileDate(period.Last) + " ";
        }
        name += FileTime(period.Last);
    } else {
        // Without times, both dates always appear, even when they are equal.
        name += ".." + FileDate(period.Last);
    }
    return name + ".png";
}

std::string ChartTitle(std::string_view what, std::string_view serial, const TChartPeriod& period) {
    std::string title =
        std::string(what) + " KT-41 № " + std::string(serial) + ": " + ShownDate(period.First);
    if (period.WithTime) {
        title += " " + ShownTime(period.First) + " – ";
        if (!SameDay(period.First, period.Last)) {
            title += ShownDate(period.Last) + " ";
        }
        title += ShownTime(period.Last);
    } else {
        // The title uses the same rule as the file name; only the separators and the date order
        // differ.
        title += " – " + ShownDate(period.Last);
    }
    return title;
}

} // namespace kt41::catalogue
