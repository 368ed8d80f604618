/*
 * Collects the twelve channel curves of a trend from archive records or from live polls. Each
 * source is turned into one array of values, which AddAll spreads over the per-channel series at
 * one shared time. Because every add reaches all channels alike, channel 0's series answers for
 * the whole trend when asked whether it is empty or for its first and last time. Times are a day
 * number times 86400 plus the seconds of the day.
 */
#include "Trend.h"

#include "device/AnalogScale.h"
#include "hours/Calendar.h"

#include <algorithm>

namespace kt41::service {

namespace {

double SignedTenths(std::uint16_t word) {
    // The word is read as signed: 0xFFF6 becomes -10 and gives -1.0.
    return double(std::int16_t(word)) / 10.0;
}

} // namespace

TrendTime TrendTimeOf(int year, int month, int day, int hour, int minute, int second) {
    // For example, 14:30:15 adds 50400 + 1800 + 15 = 52215 seconds to the start of the day.
    return hours::DayNumberOf({year, month, day}) * 86400 + hour * 3600 + minute * 60 + second;
}

TrendTime TrendTimeOf(const device::TArxRecord& record) {
    // An archive record holds only the hour, so minutes and seconds are zero.
    return TrendTimeOf(2000 + record.Year, record.Month, record.Day, record.Hour);
}

driver::CivilDateTime CivilOf(TrendTime time) {
    // Floor division keeps the second of the day within 0..86399 even for negative times: -1 gives
    // the previous day at 23:59:59.
    const TrendTime days = hours::FloorDiv(time, 86400);
    const int seconds = int(time - days * 86400);
    const hours::CivilDate date = hours::CivilDateOf(days);
    driver::CivilDateTime civil;
    civil.Year = date.Year;
    civil.Month = date.Month;
    civil.Day = date.Day;
    civil.Hour = seconds / 3600;
    civil.Minute = seconds / 60 % 60;
    civil.Second = seconds % 60;
    return civil;
}

Trend::Trend(TrendTime maxStep) : series_(kTrendChannels, TrendSeries(maxStep)) {}

void Trend::AddArchiveRecord(const device::TArxRecord& record) {
    std::array<double, kTrendChannels> values{};
    // Nothing here fills the setpoint channels, so they keep the 0 from value-initialisation.
    std::copy(record.Temp.begin(), record.Temp.end(), values.begin());
    std::copy(record.Analog.begin(), record.Analog.end(), values.begin() + tcAnalog1);
    AddAll(TrendTimeOf(record), values);
}

void Trend::AddCurrentData(TrendTime time, const device::TCurrentData& data,
                           const std::array<std::uint8_t, 4>& analogTypes) {
    std::array<double, kTrendChannels> values{};
    for (int k = 0; k < 6; ++k) {
        // TCurrentData numbers thermometers, setpoints and analog words from 1, hence k + 1.
        values[std::size_t(tcTemp1 + k)] = SignedTenths(data.Temperature(k + 1));
    }
    values[tcSetpoint1] = SignedTenths(data.Setpoint(1));
    values[tcSetpoint2] = SignedTenths(data.Setpoint(2));
    for (int k = 0; k < 4; ++k) {
        // Each analog word is scaled by the type of its own input.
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
    // Marks are cut at the same time as the points.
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
    // Reads channel 0 only, since AddAll gives every channel the same times.
    return segments.empty() ? 0 : segments.front().front().Time;
}

TrendTime Trend::LastTime() const {
    const auto& segments = series_[0].Segments();
    return segments.empty() ? 0 : segments.back().back().Time;
}

} // namespace kt41::service
