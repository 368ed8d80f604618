/*
 * Turns each KT-41 driver call into one Modbus register transaction on the ModbusLink attached to
 * the port. The named entry points look up their register block in the protocol table (BlockOf).
 * ReadBlock, WriteBlock and the archive read check the unit, the range and the buffer size, then
 * hand the request to Transact. Transact sends it up to kAttempts times and records why the call
 * failed in lastError_, lastFault_ and lastException_, which LastError, LastFault and LastFailure
 * report. The timeouts live in timeouts_ and are pushed to the open link whenever they or the
 * probing flag change. SendComPortPtrToDLL must be called first: until a port is given, every call
 * that needs the line fails.
 */
#include "ModbusDriver.h"

#include "ModbusLink.h"
#include "OleDateTime.h"
#include "PortName.h"
#include "modbus/Pdu.h"
#include "modbus/Standard.h"
#include "modbus/Words.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace kt41::driver {

namespace {

using modbus::PutWord;
using modbus::WordAt;
using protocol::Function;
using protocol::Range;
namespace pdu = modbus::pdu;

// Both bounds are inclusive, so kFirstUnit and kLastUnit themselves are accepted.
bool ValidUnit(std::uint8_t unit) {
    return unit >= modbus::kFirstUnit && unit <= modbus::kLastUnit;
}

bool ValidDateTime(const CivilDateTime& t) {
    using namespace std::chrono;
    // Month and day are converted to unsigned, so a negative month wraps to a huge value and
    // date.ok() rejects it. ok() also knows month lengths and leap years: 2023-02-29 fails and
    // 2024-02-29 passes.
    const year_month_day date{year{t.Year}, month{unsigned(t.Month)}, day{unsigned(t.Day)}};
    // Seconds must stay below 60, so a leap second of 60 is rejected, as is any year before 1900.
    return t.Year >= 1900 && date.ok() && t.Hour >= 0 && t.Hour < 24 && t.Minute >= 0 &&
           t.Minute < 60 && t.Second >= 0 && t.Second < 60;
}

} // namespace

// The open link gets the new waits at once. A line opened later receives ActiveTimeouts() when
// ModbusLink::Open is called.
void ModbusDriver::SetTimeouts(const LineTimeouts& timeouts) {
    timeouts_ = timeouts;
    ApplyTimeouts();
}

// Works on a copy, so timeouts_ itself never carries the probe change, and turning probing off
// restores the stored values as they were.
LineTimeouts ModbusDriver::ActiveTimeouts() const {
    LineTimeouts t = timeouts_;
    if (probing_) {
        // Silence is the usual answer of a scan and is not asked again: no
        // pause after it. The waits stay those of every exchange, so that a
        // controller that keeps to the documented timing is found.
        t.WaitAfterSilence = false;
    }
    return t;
}

// The result replaces timeouts_, so the deadline survives later SetProbing calls and reopened
// lines.
void ModbusDriver::SetResponseTimeout(std::chrono::milliseconds response) {
    timeouts_ = WithResponseTimeout(timeouts_, response);
    ApplyTimeouts();
}

// Pushed at once, so the very next exchange already uses the probe waits.
void ModbusDriver::SetProbing(bool on) {
    probing_ = on;
    ApplyTimeouts();
}

// Does nothing when no port is set or the port carries a link that is not a ModbusLink. A closed
// port gets its waits later, when Open is given ActiveTimeouts().
void ModbusDriver::ApplyTimeouts() {
    if (port_ != nullptr) {
        if (auto* link = dynamic_cast<ModbusLink*>(port_->Link())) {
            link->SetTimeouts(ActiveTimeouts());
        }
    }
}

// Refused without touching the port when there is no port, when the port is closed, or when its
// name names a gateway.
bool ModbusDriver::FollowLineSpeed(std::uint32_t baud) {
    if (port_ == nullptr || !port_->Connected() || NamesGateway(port_->PortName)) {
        return Fail("the line speed cannot be followed here");
    }
    // The controller takes its new speed once it has heard nothing for its
    // quiet time; until then the line is left alone.
    std::this_thread::sleep_for(timeouts_.SpeedChangeQuiet);
    // BaudRate must be set before Open, because Open reads it from the port. If Open throws, the
    // port stays closed with the new speed already stored.
    port_->Close();
    port_->BaudRate = baud;
    port_->Attach(ModbusLink::Open(*port_, ActiveTimeouts())); // throws SerialPortError
    return true;
}

// Only stores the pointers. A null port makes later calls fail with "no port" or "port not open".
bool ModbusDriver::SendComPortPtrToDLL(ComPort* port, ProgressSink* window) {
    port_ = port;
    window_ = window;
    return true;
}

// Returns null with lastError_ set in both failure cases, so callers only need to return false.
ModbusLink* ModbusDriver::OpenLink() {
    if (port_ == nullptr || !port_->Connected()) {
        Fail("port not open");
        return nullptr;
    }
    auto* link = dynamic_cast<ModbusLink*>(port_->Link());
    // Fail is called here but execution falls through, and the null link is what gets returned.
    if (link == nullptr) {
        Fail("port opened by another driver");
    }
    return link;
}

// Resets lastException_ to 0 and returns false, so callers can write `return Fail(...)`. Transact
// sets the exception code again after calling it.
bool ModbusDriver::Fail(const std::string& reason, ExchangeFault fault) {
    lastError_ = reason;
    lastFault_ = fault;
    lastException_ = 0;
    return false;
}

std::optional<std::vector<std::uint8_t>>
ModbusDriver::Transact(ModbusLink& link, std::uint8_t unit, std::span<const std::uint8_t> request,
                       std::size_t answerPdu, const AnswerCheck& check) {
    // Holds the fault of the latest attempt. After the loop it becomes the reported failure, so a
    // retry's fault replaces the first one.
    ModbusLink::Failure why;
    std::uint8_t exception = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // The stop request is checked before each attempt, the retry included. When stop is
        // requested before the first send, nothing goes out at all.
        if (stop_ && stop_()) {
            why = {ExchangeFault::Other, "stopped before sending"};
            break;
        }
        // A SerialPortError thrown by the link passes straight through and leaves the last* fields
        // as they were.
        auto answer = link.Exchange(unit, request, answerPdu, &why);
        if (!answer) {
            // Silence is the usual answer of a scan and is not asked again;
            // what was heard instead (a damaged answer, another's, a busy
            // line) may have hidden a controller, and is.
            if (probing_ && why.Fault == ExchangeFault::NoAnswer) {
                break;
            }
            // Retried. On the last attempt the loop ends with the link's own fault and detail
            // still in why.
            continue;
        }
        // Success clears all three failure fields, so LastFailure describes only the latest call.
        if (check(answer->Pdu, &why.Detail)) {
            lastError_.clear();
            lastFault_ = ExchangeFault::None;
            lastException_ = 0;
            return std::move(answer->Pdu);
        }
        // Checked only after the answer failed check, since the caller's check never accepts an
        // exception reply. Exception replies end the loop without a retry.
        if (pdu::IsExceptionAnswer(answer->Pdu, request[0])) {
            // A gateway that says nobody answered behind it speaks for a
            // silent controller; any other exception is the controller's
            // refusal. Neither changes when asked again.
            why.Fault = pdu::IsGatewayNoAnswer(answer->Pdu) ? ExchangeFault::NoAnswer
                                                            : ExchangeFault::Refused;
            // The exception code is the second PDU byte, after the function code. A PDU of one
            // byte gives 0.
            exception = answer->Pdu.size() > 1 ? answer->Pdu[1] : 0;
            break;
        }
        // why.Detail keeps the reason that check wrote. If this was the last attempt, it becomes
        // the reported error.
        why.Fault = ExchangeFault::WrongAnswer;
    }
    // Fail zeroes lastException_, so the exception code has to be stored after it. The other order
    // would always report 0.
    Fail(why.Detail, why.Fault);
    lastException_ = exception;
    return std::nullopt;
}

// RegistersOf gives no block for a contour the function does not cover, and the failure names both
// the contour and the function.
bool ModbusDriver::BlockOf(Function function, int contour, Range& range) {
    const auto registers = protocol::RegistersOf(function, contour);
    if (!registers) {
        return Fail("contour " + std::to_string(contour) + " has no block of " +
                    std::string(protocol::Entry(function).Name));
    }
    range = *registers;
    return true;
}

bool ModbusDriver::Read(Function function, std::uint8_t unit, int contour,
                        std::span<std::uint8_t> out) {
    // A table entry whose code is not the read code is refused. This stops a write function from
    // being sent as a function 03 read.
    if (protocol::Entry(function).Code != protocol::kRead) {
        return Fail(std::string(protocol::Entry(function).Name) + " is no read of a block");
    }
    Range range;
    // Short-circuit: ReadBlock runs only after BlockOf has filled range.
    return BlockOf(function, contour, range) && ReadBlock(unit, range, out);
}

bool ModbusDriver::Write(Function function, std::uint8_t unit, int contour,
                         std::span<const std::uint8_t> in) {
    if (protocol::Entry(function).Code != protocol::kWrite) {
        return Fail(std::string(protocol::Entry(function).Name) + " is no write of a block");
    }
    Range range;
    return BlockOf(function, contour, range) && WriteBlock(unit, range, in);
}

bool ModbusDriver::ReadBlock(std::uint8_t unit, Range range, std::span<std::uint8_t> out) {
    if (!ValidUnit(unit)) {
        return Fail("invalid unit address " + std::to_string(unit));
    }
    // The buffer must hold exactly 2 bytes per register, and the block may not run past register
    // 0xFFFF. For example, First 0xFFFE with Count 2 sums to 0x10000 and is accepted, while Count
    // 3 is refused.
    if (range.Count == 0 || range.Count > modbus::kMaxReadRegisters ||
        out.size() != 2 * std::size_t(range.Count) || range.First + range.Count > 0x10000) {
        return Fail("invalid register range");
    }
    ModbusLink* link = OpenLink();
    if (link == nullptr) {
        return false;
    }
    // The check only accepts or rejects the answer. The data is copied out below, so out is
    // untouched unless the transaction succeeds.
    const auto answer = Transact(
        *link, unit, pdu::ReadRequest(range.First, range.Count), pdu::ReadAnswerLength(range.Count),
        [&](std::span<const std::uint8_t> a, std::string* why) {
            return pdu::ReadAnswerData(a, modbus::kReadHoldingRegisters, range.Count, why)
                .has_value();
        });
    if (!answer) {
        return false;
    }
    // ReadAnswerData has already accepted the PDU for range.Count registers, so the bytes after
    // these two fill out exactly.
    std::copy(answer->begin() + 2, answer->end(), out.begin()); // after function and byte count
    return true;
}

bool ModbusDriver::WriteBlock(std::uint8_t unit, Range range, std::span<const std::uint8_t> in) {
    if (!ValidUnit(unit)) {
        return Fail("invalid unit address " + std::to_string(unit));
    }
    // Writes have their own register limit, kMaxWriteRegisters. The same exact-size and end-of-map
    // rules apply as for reads.
    if (range.Count == 0 || range.Count > modbus::kMaxWriteRegisters ||
        in.size() != 2 * std::size_t(range.Count) || range.First + range.Count > 0x10000) {
        return Fail("invalid register range");
    }
    ModbusLink* link = OpenLink();
    if (link == nullptr) {
        return false;
    }
    // The echoed answer PDU is discarded; only whether WriteAnswerOk accepted it matters.
    return Transact(*link, unit, pdu::WriteRequest(range.First, in), pdu::WriteAnswerLength(),
                    [&](std::span<const std::uint8_t> a, std::string* why) {
                        return pdu::WriteAnswerOk(a, range.First, range.Count, why);
                    })
        .has_value();
}

bool ModbusDriver::Connect_Device_KT41(std::uint8_t requestedAddress,
                                       std::span<std::uint8_t, protocol::kVersionBytes> version,
                                       std::uint8_t& address) {
    if (port_ == nullptr) {
        return Fail("no port");
    }
    if (!ValidUnit(requestedAddress)) {
        return Fail("invalid unit address " + std::to_string(requestedAddress));
    }
    if (!port_->Connected()) {
        // The port is opened with the waits in force. If the identity read below then fails, the
        // port is left open.
        port_->Attach(ModbusLink::Open(*port_, ActiveTimeouts())); // throws SerialPortError
    }
    // Sized from kConnectIdentity. BlockOf must give a block of the same length, or ReadBlock
    // refuses the call as an invalid range.
    std::array<std::uint8_t, 2 * protocol::kConnectIdentity.Count> identity{};
    if (!Read(Function::Connect_Device, requestedAddress, 0, identity)) {
        return false;
    }
    // The answer came from the requested unit: ReadBlock checks the unit of
    // every answer.
    const std::uint16_t word = WordAt(identity, protocol::kIdentityVersionWord);
    // The low byte comes first: a word 0x0102 gives version[0] = 0x02 and version[1] = 0x01.
    version[0] = std::uint8_t(word & 0xFF);
    version[1] = std::uint8_t(word >> 8);
    address = requestedAddress;
    return true;
}

// Functions without a contour pass contour 0 to Read and Write. Each fixed-size span must match
// the table's block exactly.
bool ModbusDriver::Read_ConfConturs_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kContourTableBytes> buffer) {
    return Read(Function::Read_ConfConturs, address, 0, buffer);
}

bool ModbusDriver::Write_ConfConturs_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kContourTableBytes> buffer) {
    return Write(Function::Write_ConfConturs, address, 0, buffer);
}

// The contour is passed on to BlockOf, which fails when the table has no block of this function
// for it.
bool ModbusDriver::Read_ParamContur_KT41(std::uint8_t address, std::uint8_t contour,
                                         std::span<std::uint8_t, protocol::kContourBytes> buffer) {
    return Read(Function::Read_ParamContur, address, contour, buffer);
}

bool ModbusDriver::Write_ParamContur_KT41(
    std::uint8_t address, std::uint8_t contour,
    std::span<const std::uint8_t, protocol::kContourBytes> buffer) {
    return Write(Function::Write_ParamContur, address, contour, buffer);
}

bool ModbusDriver::Read_ParamConturEx_KT41(
    std::uint8_t address, std::uint8_t contour,
    std::span<std::uint8_t, protocol::kContourExBytes> buffer) {
    return Read(Function::Read_ParamConturEx, address, contour, buffer);
}

bool ModbusDriver::Write_ParamConturEx_KT41(
    std::uint8_t address, std::uint8_t contour,
    std::span<const std::uint8_t, protocol::kContourExBytes> buffer) {
    return Write(Function::Write_ParamConturEx, address, contour, buffer);
}

bool ModbusDriver::Read_ParamInput_Term_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kInputTermBytes> buffer) {
    return Read(Function::Read_ParamInput_Term, address, 0, buffer);
}

bool ModbusDriver::Write_ParamInput_Term_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kInputTermBytes> buffer) {
    return Write(Function::Write_ParamInput_Term, address, 0, buffer);
}

bool ModbusDriver::Read_ParamInput_Analog_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kInputAnalogBytes> buffer) {
    return Read(Function::Read_ParamInput_Analog, address, 0, buffer);
}

bool ModbusDriver::Write_ParamInput_Analog_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kInputAnalogBytes> buffer) {
    return Write(Function::Write_ParamInput_Analog, address, 0, buffer);
}

bool ModbusDriver::Read_DeviceInfo_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kDeviceInfoBytes> buffer) {
    return Read(Function::Read_DeviceInfo, address, 0, buffer);
}

bool ModbusDriver::Read_ParamDevice_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kDeviceParamBytes> buffer) {
    return Read(Function::Read_ParamDevice, address, 0, buffer);
}

bool ModbusDriver::Write_ParamDevice_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kDeviceParamBytes> buffer) {
    return Write(Function::Write_ParamDevice, address, 0, buffer);
}

bool ModbusDriver::Read_CalibrTermDav_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kCalibrationBytes> buffer) {
    return Read(Function::Read_CalibrTermDav, address, 0, buffer);
}

bool ModbusDriver::Write_CalibrTermDav_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kCalibrationBytes> buffer) {
    return Write(Function::Write_CalibrTermDav, address, 0, buffer);
}

bool ModbusDriver::Read_ParamManual_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kManualStateBytes> buffer) {
    return Read(Function::Read_ParamManual, address, 0, buffer);
}

bool ModbusDriver::Write_ConturManualMode_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kManualModeBytes> buffer) {
    return Write(Function::Write_ConturManualMode, address, 0, buffer);
}

bool ModbusDriver::Write_PumpsManualOn_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kPumpsManualBytes> buffer) {
    return Write(Function::Write_PumpsManualOn, address, 0, buffer);
}

bool ModbusDriver::Write_AnalogOutPut_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kAnalogOutBytes> buffer) {
    return Write(Function::Write_AnalogOutPut, address, 0, buffer);
}

bool ModbusDriver::Write_ConturManualStatus_KT41(
    std::uint8_t address, std::span<const std::uint8_t, protocol::kManualStatusBytes> buffer) {
    return Write(Function::Write_ConturManualStatus, address, 0, buffer);
}

bool ModbusDriver::Get_Current_Data_KT41(
    std::uint8_t address, std::span<std::uint8_t, protocol::kCurrentDataBytes> buffer) {
    return Read(Function::Get_Current_Data, address, 0, buffer);
}

bool ModbusDriver::Get_ADC_Cod_KT41(std::uint8_t address,
                                    std::span<std::uint8_t, protocol::kAdcCodesBytes> buffer) {
    return Read(Function::Get_ADC_Cod, address, 0, buffer);
}

bool ModbusDriver::Read_DateTime_KT41(std::uint8_t address, double& dateTime) {
    std::array<std::uint8_t, 2 * protocol::kClock.Count> clock{};
    if (!Read(Function::Read_DateTime, address, 0, clock)) {
        return false;
    }
    CivilDateTime t;
    // The clock registers are read in order: year, month, day, hour, minute, second, one word
    // each.
    t.Year = WordAt(clock, 0);
    t.Month = WordAt(clock, 1);
    t.Day = WordAt(clock, 2);
    t.Hour = WordAt(clock, 3);
    t.Minute = WordAt(clock, 4);
    t.Second = WordAt(clock, 5);
    if (!ValidDateTime(t)) {
        return Fail("clock holds no valid date and time");
    }
    // Only a date and time that passed ValidDateTime is encoded. dateTime is left unchanged on
    // every failure.
    dateTime = EncodeDateTime(t);
    return true;
}

bool ModbusDriver::Read_ArxRecord_KT41(
    std::uint8_t address, double when, std::uint8_t& found,
    std::span<std::uint8_t, protocol::kArchiveRecordBytes> buffer) {
    // Reset before any check, so every false return and every empty answer leaves found at 0.
    found = 0;
    if (!ValidUnit(address)) {
        return Fail("invalid unit address " + std::to_string(address));
    }
    // A time for which HourContaining gives no hour is refused before the line is used.
    const auto hour = HourContaining(when);
    if (!hour) {
        return Fail("requested time out of range");
    }
    ModbusLink* link = OpenLink();
    if (link == nullptr) {
        return false;
    }
    // A read and a write in one request, so the table entry is used directly instead of going
    // through Read and BlockOf.
    const protocol::FunctionEntry& entry = protocol::Entry(Function::Read_ArxRecord);
    // The year, month, day and hour go into the first four words. Any further words of
    // kArchiveRequest stay zero from the {} initialisation.
    std::array<std::uint8_t, 2 * protocol::kArchiveRequest.Count> asked{};
    PutWord(asked, 0, std::uint16_t(hour->Year));
    PutWord(asked, 1, std::uint16_t(hour->Month));
    PutWord(asked, 2, std::uint16_t(hour->Day));
    PutWord(asked, 3, std::uint16_t(hour->Hour));
    const auto request = pdu::ReadWriteRequest(entry.Registers.First, entry.Registers.Count,
                                               entry.Written.First, asked);
    const auto answer = Transact(
        *link, address, request, pdu::ReadAnswerLength(entry.Registers.Count),
        [&](std::span<const std::uint8_t> a, std::string* why) {
            // The answer is checked against the entry's own function code, not against function 03
            // as in ReadBlock.
            return pdu::ReadAnswerData(a, entry.Code, entry.Registers.Count, why).has_value();
        });
    if (!answer) {
        return false;
    }
    // After the function code and the byte count: the found flag, then the record.
    const auto data = std::span<const std::uint8_t>(*answer).subspan(2);
    // A zero flag word means no record for that hour. The call still returns true, with buffer
    // untouched and found at 0.
    if (WordAt(data, 0) != 0) {
        std::copy(data.begin() + 2, data.end(), buffer.begin());
        found = 1;
    }
    return true;
}

bool ModbusDriver::ReadRegisters(std::uint8_t address, std::uint8_t function, std::uint16_t first,
                                 std::uint16_t count, std::span<std::uint8_t> buffer) {
    // Only the function code of the table's ReadRegisters entry is accepted; every other code
    // fails without using the line.
    if (function != protocol::Entry(Function::ReadRegisters).Code) {
        return Fail("function " + std::to_string(function) + " is not supported");
    }
    // A larger buffer is allowed, and only its first 2 × count bytes are written. A count of 0 is
    // refused later by ReadBlock.
    if (buffer.size() < 2 * std::size_t(count)) {
        return Fail("buffer too small");
    }
    return ReadBlock(address, Range{first, count}, buffer.first(2 * std::size_t(count)));
}

bool ModbusDriver::WriteRegisters(std::uint8_t address, std::uint16_t first, std::uint16_t count,
                                  std::span<const std::uint8_t> buffer) {
    // As with reads, only the first 2 × count bytes are sent. ReadBlock and WriteBlock check the
    // unit and the range limits.
    if (buffer.size() < 2 * std::size_t(count)) {
        return Fail("buffer too small");
    }
    return WriteBlock(address, Range{first, count}, buffer.first(2 * std::size_t(count)));
}

} // namespace kt41::driver
