/*
 * Converts between the controller's clock words and a sys_seconds moment. ClockTime checks six
 * words and builds the moment. ClockWords splits a moment back into those six words through a day
 * floor and an hh_mm_ss. HourRequest and RecordStamp are both cut from ClockWords' output, so they
 * always agree with it.
 */
#include "CivilClock.h"

namespace kt41::conform {

using namespace std::chrono;

namespace {

struct Civil {
    year_month_day Date;
    hh_mm_ss<seconds> Time;
};

// floor<days> gives the moment's midnight, and the rest is the time of day. For example, 13:45:30
// on a day gives that day and hh_mm_ss 13, 45, 30.
Civil CivilOf(WallTime t) {
    const sys_days day = floor<days>(t);
    return {year_month_day(day), hh_mm_ss<seconds>(t - day)};
}

} // namespace

std::optional<WallTime> ClockTime(std::span<const std::uint16_t> w) {
    if (w.size() < 6) {
        return std::nullopt;
    }
    const year_month_day date{year(int(w[0])), month(w[1]), day(w[2])};
    // The year needs its own 2000..2099 test because year_month_day accepts far wider years.
    // date.ok() then rejects days the month lacks, such as 30 February.
    if (w[0] < 2000 || w[0] > 2099 || !date.ok() || w[3] > 23 || w[4] > 59 || w[5] > 59) {
        return std::nullopt;
    }
    return sys_days(date) + hours(w[3]) + minutes(w[4]) + seconds(w[5]);
}

std::vector<std::uint16_t> ClockWords(WallTime t) {
    const Civil c = CivilOf(t);
    return {std::uint16_t(int(c.Date.year())),       std::uint16_t(unsigned(c.Date.month())),
            std::uint16_t(unsigned(c.Date.day())),   std::uint16_t(c.Time.hours().count()),
            std::uint16_t(c.Time.minutes().count()), std::uint16_t(c.Time.seconds().count())};
}

std::vector<std::uint16_t> HourRequest(WallTime t) {
    const std::vector<std::uint16_t> clock = ClockWords(t);
    return {clock[0], clock[1], clock[2], clock[3]};
}

std::array<std::uint16_t, 2> RecordStamp(WallTime t) {
    const std::vector<std::uint16_t> clock = ClockWords(t);
    // For 2031-07-15 13:xx, the first word is (7 << 8) | 31 = 0x071F and the second is (13 << 8) |
    // 15 = 0x0D0F. The minutes and seconds are dropped.
    return {std::uint16_t((clock[1] << 8) | (clock[0] % 100)),
            std::uint16_t((clock[3] << 8) | clock[2])};
}

} // namespace kt41::conform
