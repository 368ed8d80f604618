/*
 * Turns one poll's current-data block into the texts of the readings page's two grids and its
 * event log. The constructor reads each analog input's type from the model once. The grid methods
 * then map a column index onto a temperature, setpoint, analog, sensor or pump-hours word and
 * format it with the stored decimal separator. An index outside a grid gives an empty string. The
 * free functions build the event-log rows under one timestamp, which can come from the local clock
 * through LocalTimeNow.
 */
#include "CurrentReadingTexts.h"

#include "Catalogue.h"
#include "CurrentReadings.h"
#include "EventTable.h"
#include "InputTypes.h"
#include "device/TKT41.h"

#include <cstdio>
#include <ctime>

namespace kt41::catalogue {

TCurrentReadingTexts::TCurrentReadingTexts(const device::TKT41& model,
                                           const device::TCurrentData& data,
                                           std::string_view decimalSeparator)
    : data_(data), separator_(decimalSeparator) {
    // Inputs are numbered from 1 and slots from 0, so input 1's type goes to slot 0. The types are
    // copied here, so a later change of the model's input setting does not reach this object.
    for (int input = 1; input <= kAnalogInputCount; ++input) {
        inputTypes_[std::size_t(input - 1)] = model.GetAnalogInputType(input);
    }
}

std::string TCurrentReadingTexts::ReadingValue(int column) const {
    if (column >= 0 && column < 6) {
        return TemperatureText(data_.Temperature(column + 1), separator_);
    }
    // Column 6 gives Setpoint(1) and column 7 gives Setpoint(2), one for each contour.
    if (column == 6 || column == 7) {
        return TemperatureText(data_.Setpoint(column - 5), separator_);
    }
    if (column >= kFirstAnalogColumn && column < kReadingColumns) {
        // Column kFirstAnalogColumn is input 1, and the cached type of that input picks the
        // divisor.
        const int input = column - kFirstAnalogColumn + 1;
        return AnalogValueText(data_.AnalogWord(input), inputTypes_[std::size_t(input - 1)],
                               separator_);
    }
    return {};
}

std::string TCurrentReadingTexts::ReadingHeader(int column, std::string_view lineBreak) const {
    if (column >= 0 && column < kFirstAnalogColumn) {
        return std::string(kTemperatureHeaders[std::size_t(column)]);
    }
    if (column >= kFirstAnalogColumn && column < kReadingColumns) {
        return InputTypeHeading(inputTypes_[std::size_t(column - kFirstAnalogColumn)], lineBreak);
    }
    return {};
}

std::string TCurrentReadingTexts::SensorOrHoursValue(int column) const {
    // Columns 0..9 are bits 0..9 of the sensor word. Columns from kSensorCount on read pump hours,
    // so column 12 gives PumpHours(3).
    if (column >= 0 && column < kSensorCount) {
        return std::string(SensorStateText(data_.SensorBits(), column));
    }
    if (column >= kSensorCount && column < kSensorAndHoursColumns) {
        return std::to_string(data_.PumpHours(column - kSensorCount + 1));
    }
    return {};
}

std::vector<TEventLogRow> EventLogRows(std::span<const std::uint16_t> words,
                                       const std::string& stamp) {
    std::vector<TEventLogRow> rows;
    for (const TEventText& event : ActiveEvents(words)) {
        rows.push_back({stamp, event.Kind, event.Description});
    }
    // With no active event the log still gets one row, so after a poll it is never empty.
    if (rows.empty()) {
        rows.push_back({stamp, kNoEventsKind, kNoEventsText});
    }
    return rows;
}

std::string EventLogStamp(const driver::CivilDateTime& t) {
    char text[64];
    // The hour is not zero-padded but minutes and seconds are: hour 7, minute 3, second 9 read
    // "7:03:09".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %d:%02d:%02d", t.Day, t.Month, t.Year, t.Hour,
                  t.Minute, t.Second);
    return text;
}

driver::CivilDateTime LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    // tm counts years from 1900 and months from 0, hence the offsets below. localtime_s takes its
    // arguments in the opposite order to localtime_r.
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

} // namespace kt41::catalogue
