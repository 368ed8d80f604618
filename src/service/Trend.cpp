#include "Trend.h"

#include "device/AnalogScale.h"

#include <algorithm>

namespace kt41::service {

namespace {

// Days from 1 January 1970 to the given date of the proleptic Gregorian
// calendar (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = int(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The date of a day count from 1 January 1970 (H. Hinnant's civil_from_days).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = int(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = int(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

double SignedTenths(std::uint16_t word) {
    return double(std::int16_t(word)) / 10.0;
}

} // namespace

TrendTime TrendTimeOf(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

TrendTime TrendTimeOf(const device::TArxRecord& record) {
    return TrendTimeOf(2000 + record.Year, record.Month, record.Day, record.Hour);
}

driver::CivilDateTime CivilOf(TrendTime time) {
    const TrendTime days = time >= 0 ? time / 86400 : -((-time + 86399) / 86400);
    const int seconds = int(time - days * 86400);
    driver::CivilDateTime civil;
    CivilFromDays(days, civil.Year, civil.Month, civil.Day);
    civil.Hour = seconds / 3600;
    civil.Minute = seconds / 60 % 60;
    civil.Second = seconds % 60;
    return civil;
}

Trend::Trend(TrendTime maxStep) : series_(kTrendChannels, TrendSeries(maxStep)) {}

void Trend::AddArchiveRecord(const device::TArxRecord& record) {
    std::array<double, kTrendChannels> values{};
    std::copy(record.Temp.begin(), record.Temp.end(), values.begin());
    std::copy(record.Analog.begin(), record.Analog.end(), values.begin() + tcAnalog1);
    AddAll(TrendTimeOf(record), values);
}

void Trend::AddCurrentData(TrendTime time, const device::TCurrentData& data,
                           const std::array<std::uint8_t, 4>& analogTypes) {
    std::array<double, kTrendChannels> values{};
    for (int k = 0; k < 6; ++k) {
        values[std::size_t(tcTemp1 + k)] = SignedTenths(data.Temperature(k + 1));
    }
    values[tcSetpoint1] = SignedTenths(data.Setpoint(1));
    values[tcSetpoint2] = SignedTenths(data.Setpoint(2));
    for (int k = 0; k < 4; ++k) {
        values[std::size_t(tcAnalog1 + k)] =
            device::AnalogValue(data.AnalogWord(k + 1), analogTypes[std::size_t(k)]);
    }
    AddAll(time, values);
}

void Trend::AddAll(TrendTime time, const std::array<double, kTrendChannels>& values) {
    for (std::size_t c = 0; c < series_.size(); ++c) {
        series_[c].Add({time, values[c]});
    }
}

void Trend::Break() {
    for (TrendSeries& s : series_) {
        s.Break();
    }
}

void Trend::DropBefore(TrendTime time) {
    for (TrendSeries& s : series_) {
        s.DropBefore(time);
    }
    std::erase_if(marks_, [time](const TrendMark& m) { return m.Time < time; });
}

void Trend::Clear() {
    for (TrendSeries& s : series_) {
        s.Clear();
    }
    marks_.clear();
}

TrendTime Trend::FirstTime() const {
    const auto& segments = series_[0].Segments();
    return segments.empty() ? 0 : segments.front().front().Time;
}

TrendTime Trend::LastTime() const {
    const auto& segments = series_[0].Segments();
    return segments.empty() ? 0 : segments.back().back().Time;
}

} // namespace kt41::service
