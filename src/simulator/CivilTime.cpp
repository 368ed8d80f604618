/*
 * Converts between the controller's calendar fields and seconds since 1970 on the proleptic
 * Gregorian calendar with no time zone, using std::chrono day arithmetic. It also checks dates
 * against the clock's year range, reads archive request blocks and reads the host's clock and UTC
 * offset. For valid dates and whole seconds, SecondsOf and CivilOf undo each other.
 */
#include "CivilTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace kt41::sim {

double SecondsOf(const DateTime& t) {
    using namespace std::chrono;
    const sys_days day{year{t.Year} / month{unsigned(t.Month)} / unsigned(t.Day)};
    return double(day.time_since_epoch().count()) * 86400.0 + t.Hour * 3600.0 + t.Minute * 60.0 +
           t.Second;
}

DateTime CivilOf(double seconds) {
    using namespace std::chrono;
    // Flooring first and then moving a negative remainder into the previous day keeps times before
    // 1970 right: -1 gives whole -1, dayNumber 0 and second -1, which becomes 86399 on day -1,
    // i.e. 31 December 1969 23:59:59.
    const long long whole = (long long)std::floor(seconds);
    long long dayNumber = whole / 86400;
    long long second = whole % 86400;
    if (second < 0) {
        second += 86400;
        --dayNumber;
    }
    const year_month_day ymd{sys_days{days{dayNumber}}};
    DateTime t;
    t.Year = int(ymd.year());
    t.Month = int(unsigned(ymd.month()));
    t.Day = int(unsigned(ymd.day()));
    t.Hour = int(second / 3600);
    t.Minute = int(second / 60 % 60);
    t.Second = int(second % 60);
    return t;
}

long long HourKey(double seconds) {
    // std::floor, not truncation, so -0.5 s falls in hour -1, not hour 0.
    return (long long)std::floor(seconds / 3600.0);
}

bool ValidCivil(const DateTime& t, int firstYear, int lastYear) {
    using namespace std::chrono;
    const year_month_day d{year{t.Year}, month{unsigned(t.Month)}, day{unsigned(t.Day)}};
    // d.ok() rejects impossible dates such as 30 February or month 13, which SecondsOf would
    // otherwise roll into the next month.
    return t.Year >= firstYear && t.Year <= lastYear && d.ok() && t.Hour >= 0 && t.Hour < 24 &&
           t.Minute >= 0 && t.Minute < 60 && t.Second >= 0 && t.Second < 60;
}

DateTime RequestedHour(std::span<const std::uint16_t> q) {
    // The request must hold at least four words; minute and second are always 0.
    return DateTime{q[0], q[1], q[2], q[3], 0, 0};
}

double SystemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double LocalOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r and tm_gmtoff are POSIX and BSD/glibc extensions; the offset includes any
    // daylight saving in force at this moment.
    localtime_r(&now, &local);
    return double(local.tm_gmtoff);
}

} // namespace kt41::sim
