/*
 * Keeps the controller's configuration in plain records and gives pages bounds-checked access to
 * them without traffic to the controller. FullContour and ReducedContour map contour numbers: 1
 * and 2 reach full records, 3 and 4 reduced ones. Every accessor treats any other number as
 * absent: a set does nothing, and a get returns a fixed default, false or nullopt. Changing an
 * input's function runs its alarm or derivation rule at once, so the derived fields follow without
 * a separate call. Of the code here, only AttachPort reaches the driver, handing it the port and
 * the progress receiver.
 */
#include "TKT41.h"

#include "FieldRef.h"

namespace kt41::device {

// Reset zeroes every record; PortRef, NotifyWindow and Address start from their member
// initializers (null, null, 0).
TKT41::TKT41(driver::Kt41Driver& driver) : driver_(driver) {
    Reset();
}

// Only the pointer is cleared; the port is not deleted here.
TKT41::~TKT41() {
    PortRef = nullptr;
}

void TKT41::Reset() {
    Contour1 = {};
    Contour2 = {};
    Contour3 = {};
    Contour4 = {};
    ParamDevice = {};
    Manual = {};
    CalibrTemperatureAndPressure = {};
    Input_T = {};
    Input_P = {};
}

void TKT41::AttachPort(driver::ComPort* port, driver::ProgressSink* window) {
    PortRef = port;
    NotifyWindow = window;
    driver_.SendComPortPtrToDLL(port, window);
}

void TKT41::Notify(int code, std::uint32_t lParam) const {
    if (NotifyWindow != nullptr) {
        NotifyWindow->Progress(code, lParam);
    }
}

// Each number other than 1 or 2 yields null, and the callers below read that as "no such full
// contour".
TParamContur* TKT41::FullContour(int contour) {
    return contour == 1 ? &Contour1 : contour == 2 ? &Contour2 : nullptr;
}
const TParamContur* TKT41::FullContour(int contour) const {
    // The const overload forwards to the non-const one, so the number mapping lives in one place.
    return const_cast<TKT41*>(this)->FullContour(contour);
}
TParamConturEx* TKT41::ReducedContour(int contour) {
    return contour == 3 ? &Contour3 : contour == 4 ? &Contour4 : nullptr;
}
const TParamConturEx* TKT41::ReducedContour(int contour) const {
    return const_cast<TKT41*>(this)->ReducedContour(contour);
}

// --- contour type and parameters ---------------------------------------------------

std::uint8_t TKT41::GetContourType(int contour) const {
    // An out-of-range stored type reads as 0, e.g. a stored 7 gives 0, as does any contour number
    // outside 1..4.
    std::uint8_t type = 0;
    if (const auto* full = FullContour(contour)) {
        type = full->ContourType;
    } else if (const auto* reduced = ReducedContour(contour)) {
        type = reduced->ContourType;
    }
    return type > 5 ? 0 : type;
}

namespace {

template <class Contour>
std::uint8_t StoreContourType(Contour& c, std::uint8_t type) {
    // Only type 2 touches FeedMode: 3 becomes 1 and 4 becomes 2, while 1, 2 and every other mode
    // stay. The returned FeedMode lets the caller see whether it moved.
    if (type == 2 && (c.FeedMode == 3 || c.FeedMode == 4)) {
        c.FeedMode = std::uint8_t(c.FeedMode - 2);
    }
    c.ContourType = type;
    return c.FeedMode;
}

} // namespace

std::uint8_t TKT41::SetContourType(int contour, std::uint8_t type) {
    if (auto* full = FullContour(contour)) {
        return StoreContourType(*full, type);
    }
    if (auto* reduced = ReducedContour(contour)) {
        // SetContourType(3, 5) stores 0, and because 0 is not 2 the FeedMode comes back unchanged.
        return StoreContourType(*reduced, type == 4 || type == 5 ? std::uint8_t(0) : type);
    }
    return 0;
}

void TKT41::SetContourParam(int contour, TConturOpt option, std::int32_t value) {
    if (auto* full = FullContour(contour)) {
        ContourField(*full, option).Set(value);
    } else if (auto* reduced = ReducedContour(contour)) {
        ContourField(*reduced, option).Set(value);
    }
}

std::optional<std::int32_t> TKT41::GetContourParam(int contour, TConturOpt option) const {
    if (const auto* full = FullContour(contour)) {
        return ContourFieldValue(*full, option);
    }
    if (const auto* reduced = ReducedContour(contour)) {
        return ContourFieldValue(*reduced, option);
    }
    return std::nullopt;
}

// --- device parameters -------------------------------------------------------------

void TKT41::SetDeviceParam(int selector, std::int16_t value) {
    // Only the low 7 bits count: 0x85 picks member 5. GetDeviceParam does not mask, so
    // GetDeviceParam(0x85) returns nullopt. The int16 value is stored as its 16-bit pattern, so -1
    // becomes 65535.
    const int member = selector & 0x7F;
    if (member >= kDeviceOptCount) {
        return;
    }
    DeviceField(ParamDevice, TDeviceOpt(member)).Set(std::uint16_t(value));
}

std::optional<std::int32_t> TKT41::GetDeviceParam(int selector) const {
    if (selector < 0 || selector >= kDeviceOptCount) {
        return std::nullopt;
    }
    return DeviceFieldValue(ParamDevice, TDeviceOpt(selector));
}

// --- inputs ------------------------------------------------------------------------

void ApplyThermometerAlarmRule(TInputTerm& input) {
    // A function-less input always gets Alarm 2. Giving it a function clears only a leftover 2 to
    // 0; any other alarm value stays.
    if (input.Func == 0) {
        input.Alarm = 2;
    } else if (input.Alarm == 2) {
        input.Alarm = 0;
    }
}

void ApplyAnalogDerivationRule(TInputAnalog& input) {
    // Func 0 sets Alarm 2 and leaves InputType alone. 1..5 set InputType 1 and clear a leftover
    // Alarm 2. 6 and 7 set InputType 0 and 2 and force Alarm 2. Func above 7 changes nothing.
    if (input.Func == 0) {
        input.Alarm = 2;
    } else if (input.Func <= 5) {
        input.InputType = 1;
        if (input.Alarm == 2) {
            input.Alarm = 0;
        }
    } else if (input.Func == 6) {
        input.InputType = 0;
        input.Alarm = 2;
    } else if (input.Func == 7) {
        input.InputType = 2;
        input.Alarm = 2;
    }
}

void TKT41::SetInputParam(int input, int column, std::uint8_t value) {
    if (input < 1 || input > 6) {
        return;
    }
    // Input numbers 1..6 map to indices 0..5. Any column other than the three below is ignored.
    TInputTerm& in = Input_T[input - 1];
    switch (column) {
    case ioJoinContour:
        in.Contour = value;
        break;
    case ioFunc:
        in.Func = value;
        ApplyThermometerAlarmRule(in);
        break;
    case ioAlarm:
        // An alarm set directly is not checked against the rule, so Alarm 2 can stay on an input
        // with a function until its function changes or it is read again.
        in.Alarm = value;
        break;
    default:
        break;
    }
}

void TKT41::SetAnalogInputParam(int input, int column, std::int32_t value) {
    if (input < 1 || input > 4) {
        return;
    }
    TInputAnalog& in = Input_P[input - 1];
    switch (column) {
    case ioJoinContour:
        // Values are cut to 8 bits, e.g. 257 is stored as 1.
        in.Contour = std::uint8_t(value);
        break;
    case ioFunc:
        in.Func = std::uint8_t(value);
        ApplyAnalogDerivationRule(in);
        break;
    case ioAlarm:
        in.Alarm = std::uint8_t(value);
        break;
    case ioMaxValAnalog:
        // Unlike the other columns, MaxVal is clamped rather than cut: -5 gives 0 and 70000 gives
        // 65535.
        in.MaxVal = value < 0 ? 0 : value > 65535 ? 65535 : std::uint16_t(value);
        break;
    default:
        break;
    }
}

std::uint8_t TKT41::GetInputFunc(int input) const {
    return input >= 1 && input <= 6 ? Input_T[input - 1].Func : 0;
}
std::uint8_t TKT41::GetAnalogInputFunc(int input) const {
    return input >= 1 && input <= 4 ? Input_P[input - 1].Func : 0;
}
std::uint8_t TKT41::GetAnalogInputAlarm(int input) const {
    // Outside 1..4 the getters return fixed values: Alarm 2 and InputType 1, not 0.
    return input >= 1 && input <= 4 ? Input_P[input - 1].Alarm : 2;
}
std::uint8_t TKT41::GetAnalogInputType(int input) const {
    return input >= 1 && input <= 4 ? Input_P[input - 1].InputType : 1;
}

AnalogTypes TKT41::GetAnalogInputTypes() const {
    // The four values come in input order 1..4.
    return {Input_P[0].InputType, Input_P[1].InputType, Input_P[2].InputType, Input_P[3].InputType};
}

// --- schedules, calendars, pump groups -----------------------------------------------

std::uint16_t TKT41::GetWeekOnTlow(int contour) const {
    // Week flags exist only on full contours, so contours 3 and 4 read 0 and ignore a set.
    const auto* c = FullContour(contour);
    return c ? c->Week_ON_Tlow : 0;
}
void TKT41::SetWeekOnTlow(int contour, std::uint8_t flag) {
    if (auto* c = FullContour(contour)) {
        c->Week_ON_Tlow = flag;
    }
}
std::uint16_t TKT41::GetWeekOnPump(int contour) const {
    const auto* c = FullContour(contour);
    return c ? c->Week_ON_Pump : 0;
}
void TKT41::SetWeekOnPump(int contour, std::uint8_t flag) {
    if (auto* c = FullContour(contour)) {
        c->Week_ON_Pump = flag;
    }
}

// On failure only points is written (0) and the three arrays keep what the caller had. On success
// all eight entries are copied, whatever Qt_Points says.
bool TKT41::GetSchedule(int contour, std::array<std::int16_t, 8>& tout,
                        std::array<std::int16_t, 8>& tin, std::array<std::int16_t, 8>& tback,
                        std::uint16_t& points) const {
    const auto* c = FullContour(contour);
    if (!c) {
        points = 0;
        return false;
    }
    tout = c->Tout;
    tin = c->Tin;
    tback = c->Tback;
    points = c->Qt_Points;
    return true;
}

void TKT41::SetSchedule(int contour, const std::array<std::int16_t, 8>& tout,
                        const std::array<std::int16_t, 8>& tin,
                        const std::array<std::int16_t, 8>& tback, std::uint16_t points) {
    // Points is stored as given, with no check against the eight slots.
    if (auto* c = FullContour(contour)) {
        c->Tout = tout;
        c->Tin = tin;
        c->Tback = tback;
        c->Qt_Points = points;
    }
}

// The calendar is left untouched when false is returned.
bool TKT41::GetTlowCalendar(int contour, TWeekCalendar& calendar) const {
    const auto* c = FullContour(contour);
    if (c) {
        calendar = c->Calendar_Tlow;
    }
    return c != nullptr;
}
void TKT41::SetTlowCalendar(int contour, const TWeekCalendar& calendar) {
    if (auto* c = FullContour(contour)) {
        c->Calendar_Tlow = calendar;
    }
}
bool TKT41::GetPumpCalendar(int contour, TWeekCalendar& calendar) const {
    const auto* c = FullContour(contour);
    if (c) {
        calendar = c->Calendar_Pump;
    }
    return c != nullptr;
}
void TKT41::SetPumpCalendar(int contour, const TWeekCalendar& calendar) {
    if (auto* c = FullContour(contour)) {
        c->Calendar_Pump = calendar;
    }
}

// Unlike schedules and calendars, pump groups exist on all four contours.
bool TKT41::GetPumpGroup(int contour, TPumpGroup& group) const {
    if (const auto* full = FullContour(contour)) {
        group = full->PumpGroup;
        return true;
    }
    if (const auto* reduced = ReducedContour(contour)) {
        group = reduced->PumpGroup;
        return true;
    }
    return false;
}

void TKT41::SetPumpGroup(int contour, const TPumpGroup& group) {
    if (auto* full = FullContour(contour)) {
        full->PumpGroup = group;
    } else if (auto* reduced = ReducedContour(contour)) {
        reduced->PumpGroup = group;
    }
}

// --- calibration and manual getters ----------------------------------------------------

void TKT41::SetTermCalibration(std::uint16_t k1, std::uint16_t k2) {
    // These setters change only the model; WriteCalibration sends the coefficients.
    CalibrTemperatureAndPressure.K_TERM_1 = k1;
    CalibrTemperatureAndPressure.K_TERM_2 = k2;
}

void TKT41::SetPressCalibration(std::uint16_t k1, std::uint16_t k2) {
    CalibrTemperatureAndPressure.K_P1 = k1;
    CalibrTemperatureAndPressure.K_P2 = k2;
}

std::uint8_t TKT41::GetManualMode(int contour) const {
    // The manual getters read what the model last holds and make no call.
    return contour >= 1 && contour <= 4 ? Manual.ManualMode[contour - 1] : 0;
}
std::uint8_t TKT41::GetValveCommand(int contour) const {
    return contour >= 1 && contour <= 4 ? Manual.ValveCommand[contour - 1] : 0;
}
std::uint8_t TKT41::GetPumpSwitch(int pump) const {
    return pump >= 1 && pump <= 4 ? Manual.PumpSwitch[pump - 1] : 0;
}
std::uint16_t TKT41::GetAnalogOutput(int output) const {
    // Output numbers outside 1..2 read as 40.
    return output >= 1 && output <= 2 ? Manual.AnalogOut[output - 1] : 40;
}

} // namespace kt41::device
