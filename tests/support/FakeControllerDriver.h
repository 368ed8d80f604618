/*
 * A fake Kt41Driver that holds each controller block in a public array: every Read_ method copies
 * the stored block into the caller's buffer, and every Write_ method copies the caller's bytes
 * into it. Every call except SendComPortPtrToDLL and LastFailure first passes through Enter. Enter
 * appends the call's name to Calls and, by the 1-based index of that call, can throw
 * SerialPortError, raise SIGINT or report failure. A test therefore sets the fields, runs code
 * against the fake, and checks Calls and the blocks afterwards. RecordingSink keeps every progress
 * code and message it is given.
 */
#pragma once

#include "driver/Kt41Driver.h"
#include "driver/SerialPortError.h"
#include "modbus/Words.h"
#include "protocol/BlockSizes.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kt41::testing {

// A driver that behaves like the controller's memory: it keeps every block it
// is sent and returns it on reading. It records the name of every call and can
// be told to fail (false) or to throw SerialPortError at a given call.
class FakeControllerDriver : public driver::Kt41Driver {
public:
    // One entry per call, failed ones included. Calls that take a contour number carry it, e.g.
    // "Read_ParamContur_KT41(2)".
    std::vector<std::string> Calls;
    int FailAtCall = 0;      // 1-based index into Calls; 0 = never
    int ThrowAtCall = 0;     // likewise, throws SerialPortError
    int InterruptAtCall = 0; // likewise, raises SIGINT (Ctrl+C) and then answers
    // Returned as the address whatever address was requested.
    std::uint8_t AnswerAddress = 17;
    std::array<std::uint8_t, 2> Version{3, 2};
    // Counted only after Enter, so a connect made to fail through FailAtCall does not use one up.
    int ConnectFailures = 0;           // the first N connect calls fail
    driver::ExchangeFailure Failure{}; // what LastFailure() says

    driver::ComPort* Port = nullptr;
    driver::ProgressSink* Window = nullptr;

    // The blocks, as the driver's buffers hold them (modbus::WordAt and
    // PutWord read and set their words).
    template <std::size_t Bytes>
    using Block = std::array<std::uint8_t, Bytes>;
    Block<protocol::kContourTableBytes> ContourTable{};
    // Contours serve numbers 1 and 2 (index n - 1) and ContoursEx numbers 3 and 4 (index n - 3).
    // Any other number makes at() throw std::out_of_range.
    std::array<Block<protocol::kContourBytes>, 2> Contours{};
    std::array<Block<protocol::kContourExBytes>, 2> ContoursEx{};
    Block<protocol::kInputTermBytes> InputsTerm{};
    Block<protocol::kInputAnalogBytes> InputsAnalog{};
    Block<protocol::kDeviceInfoBytes> DeviceInfo{};
    Block<protocol::kDeviceParamBytes> DeviceParams{};
    Block<protocol::kCalibrationBytes> Calibration{};
    Block<protocol::kManualStateBytes> ManualState{};
    // Only written, never read back by this fake.
    Block<protocol::kManualStatusBytes> LastManualStatus{};
    Block<protocol::kCurrentDataBytes> CurrentData{};
    Block<protocol::kAdcCodesBytes> AdcCodes{};
    double DateTime = 0.0;
    // Keyed by the exact double asked for; only an equal key is found.
    std::map<double, Block<protocol::kArchiveRecordBytes>> Archive;

    driver::ExchangeFailure LastFailure() const override { return Failure; }

    // Not recorded in Calls and never fails; it only keeps the two pointers for the test to
    // inspect.
    bool SendComPortPtrToDLL(driver::ComPort* port, driver::ProgressSink* window) override {
        Port = port;
        Window = window;
        return true;
    }

    bool Connect_Device_KT41(std::uint8_t requested,
                             std::span<std::uint8_t, protocol::kVersionBytes> version,
                             std::uint8_t& address) override {
        if (!Enter("Connect_Device_KT41(" + std::to_string(requested) + ")")) {
            return false;
        }
        if (ConnectFailures > 0) {
            --ConnectFailures;
            return false;
        }
        // Copies the two bytes of Version into the start of the caller's span.
        std::copy(Version.begin(), Version.end(), version.begin());
        address = AnswerAddress;
        return true;
    }

    bool Read_ConfConturs_KT41(std::uint8_t,
                               std::span<std::uint8_t, protocol::kContourTableBytes> b) override {
        return Read("Read_ConfConturs_KT41", ContourTable, b);
    }
    bool
    Write_ConfConturs_KT41(std::uint8_t,
                           std::span<const std::uint8_t, protocol::kContourTableBytes> b) override {
        return Write("Write_ConfConturs_KT41", ContourTable, b);
    }
    bool Read_ParamContur_KT41(std::uint8_t, std::uint8_t n,
                               std::span<std::uint8_t, protocol::kContourBytes> b) override {
        return Read(Named("Read_ParamContur_KT41", n), Contours.at(n - 1), b);
    }
    bool Write_ParamContur_KT41(std::uint8_t, std::uint8_t n,
                                std::span<const std::uint8_t, protocol::kContourBytes> b) override {
        return Write(Named("Write_ParamContur_KT41", n), Contours.at(n - 1), b);
    }
    bool Read_ParamConturEx_KT41(std::uint8_t, std::uint8_t n,
                                 std::span<std::uint8_t, protocol::kContourExBytes> b) override {
        return Read(Named("Read_ParamConturEx_KT41", n), ContoursEx.at(n - 3), b);
    }
    bool
    Write_ParamConturEx_KT41(std::uint8_t, std::uint8_t n,
                             std::span<const std::uint8_t, protocol::kContourExBytes> b) override {
        return Write(Named("Write_ParamConturEx_KT41", n), ContoursEx.at(n - 3), b);
    }
    bool Read_ParamInput_Term_KT41(std::uint8_t,
                                   std::span<std::uint8_t, protocol::kInputTermBytes> b) override {
        return Read("Read_ParamInput_Term_KT41", InputsTerm, b);
    }
    bool Write_ParamInput_Term_KT41(
        std::uint8_t, std::span<const std::uint8_t, protocol::kInputTermBytes> b) override {
        return Write("Write_ParamInput_Term_KT41", InputsTerm, b);
    }
    bool
    Read_ParamInput_Analog_KT41(std::uint8_t,
                                std::span<std::uint8_t, protocol::kInputAnalogBytes> b) override {
        return Read("Read_ParamInput_Analog_KT41", InputsAnalog, b);
    }
    bool Write_ParamInput_Analog_KT41(
        std::uint8_t, std::span<const std::uint8_t, protocol::kInputAnalogBytes> b) override {
        return Write("Write_ParamInput_Analog_KT41", InputsAnalog, b);
    }
    bool Read_DeviceInfo_KT41(std::uint8_t,
                              std::span<std::uint8_t, protocol::kDeviceInfoBytes> b) override {
        return Read("Read_DeviceInfo_KT41", DeviceInfo, b);
    }
    bool Read_ParamDevice_KT41(std::uint8_t,
                               std::span<std::uint8_t, protocol::kDeviceParamBytes> b) override {
        return Read("Read_ParamDevice_KT41", DeviceParams, b);
    }
    bool
    Write_ParamDevice_KT41(std::uint8_t,
                           std::span<const std::uint8_t, protocol::kDeviceParamBytes> b) override {
        return Write("Write_ParamDevice_KT41", DeviceParams, b);
    }
    bool Read_CalibrTermDav_KT41(std::uint8_t,
                                 std::span<std::uint8_t, protocol::kCalibrationBytes> b) override {
        return Read("Read_CalibrTermDav_KT41", Calibration, b);
    }
    bool Write_CalibrTermDav_KT41(
        std::uint8_t, std::span<const std::uint8_t, protocol::kCalibrationBytes> b) override {
        return Write("Write_CalibrTermDav_KT41", Calibration, b);
    }
    bool Read_ParamManual_KT41(std::uint8_t,
                               std::span<std::uint8_t, protocol::kManualStateBytes> b) override {
        return Read("Read_ParamManual_KT41", ManualState, b);
    }
    bool Write_ConturManualMode_KT41(
        std::uint8_t, std::span<const std::uint8_t, protocol::kManualModeBytes> b) override {
        // The three manual writes fill parts of the one ManualState block: the mode from byte 0,
        // the pumps from byte 2 and the analog outputs from byte 10. A later Read_ParamManual_KT41
        // therefore returns them merged.
        return WriteInto("Write_ConturManualMode_KT41", ManualState, 0, b);
    }
    bool Write_PumpsManualOn_KT41(
        std::uint8_t, std::span<const std::uint8_t, protocol::kPumpsManualBytes> b) override {
        return WriteInto("Write_PumpsManualOn_KT41", ManualState, 2, b);
    }
    bool
    Write_AnalogOutPut_KT41(std::uint8_t,
                            std::span<const std::uint8_t, protocol::kAnalogOutBytes> b) override {
        return WriteInto("Write_AnalogOutPut_KT41", ManualState, 10, b);
    }
    bool Write_ConturManualStatus_KT41(
        std::uint8_t, std::span<const std::uint8_t, protocol::kManualStatusBytes> b) override {
        // Kept in its own block, apart from ManualState.
        return Write("Write_ConturManualStatus_KT41", LastManualStatus, b);
    }
    bool Get_Current_Data_KT41(std::uint8_t,
                               std::span<std::uint8_t, protocol::kCurrentDataBytes> b) override {
        return Read("Get_Current_Data_KT41", CurrentData, b);
    }
    bool Get_ADC_Cod_KT41(std::uint8_t,
                          std::span<std::uint8_t, protocol::kAdcCodesBytes> b) override {
        return Read("Get_ADC_Cod_KT41", AdcCodes, b);
    }
    bool Read_DateTime_KT41(std::uint8_t, double& dateTime) override {
        if (!Enter("Read_DateTime_KT41")) {
            return false;
        }
        dateTime = DateTime;
        return true;
    }
    // A miss is not a failure: it returns true with found at 0 and leaves the caller's buffer as
    // it was.
    bool Read_ArxRecord_KT41(std::uint8_t, double when, std::uint8_t& found,
                             std::span<std::uint8_t, protocol::kArchiveRecordBytes> b) override {
        if (!Enter("Read_ArxRecord_KT41")) {
            return false;
        }
        const auto it = Archive.find(when);
        found = it != Archive.end() ? 1 : 0;
        if (found) {
            std::copy(it->second.begin(), it->second.end(), b.begin());
        }
        return true;
    }
    // Register calls are only recorded. Nothing is stored, and the read buffer is left untouched.
    bool ReadRegisters(std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t,
                       std::span<std::uint8_t>) override {
        return Enter("ReadRegisters");
    }
    bool WriteRegisters(std::uint8_t, std::uint16_t, std::uint16_t,
                        std::span<const std::uint8_t>) override {
        return Enter("WriteRegisters");
    }

private:
    // Named("Read_ParamContur_KT41", 2) gives "Read_ParamContur_KT41(2)".
    static std::string Named(const char* name, int n) {
        return std::string(name) + "(" + std::to_string(n) + ")";
    }

    // Records the call; false when it is the call told to fail.
    bool Enter(std::string name) {
        Calls.push_back(std::move(name));
        const int index = int(Calls.size());
        if (index == ThrowAtCall) {
            throw driver::SerialPortError("port failed");
        }
        if (index == InterruptAtCall) {
            std::raise(SIGINT);
        }
        return index != FailAtCall;
    }

    // On failure nothing is copied, and the caller's buffer keeps its old bytes.
    template <std::size_t N>
    bool Read(std::string name, const std::array<std::uint8_t, N>& from,
              std::span<std::uint8_t, N> to) {
        if (!Enter(std::move(name))) {
            return false;
        }
        std::copy(from.begin(), from.end(), to.begin());
        return true;
    }

    template <std::size_t N>
    bool Write(std::string name, std::array<std::uint8_t, N>& to,
               std::span<const std::uint8_t, N> from) {
        if (!Enter(std::move(name))) {
            return false;
        }
        std::copy(from.begin(), from.end(), to.begin());
        return true;
    }

    // Copies all M bytes starting at `offset`. The caller must keep offset + M within N, since
    // nothing here checks it.
    template <std::size_t N, std::size_t M>
    bool WriteInto(std::string name, std::array<std::uint8_t, N>& to, std::size_t offset,
                   std::span<const std::uint8_t, M> from) {
        if (!Enter(std::move(name))) {
            return false;
        }
        std::copy(from.begin(), from.end(), to.begin() + offset);
        return true;
    }
};

// Records every notification.
class RecordingSink : public driver::ProgressSink {
public:
    // Each pair is a code and its lParam, in the order they arrived.
    std::vector<std::pair<int, std::uint32_t>> Codes;
    std::vector<std::string> Messages; // caption + ": " + text

    void Progress(int code, std::uint32_t lParam) override { Codes.emplace_back(code, lParam); }
    void ShowMessage(const std::string& caption, const std::string& text,
                     driver::MessageIcon) override {
        Messages.push_back(caption + ": " + text);
    }
};

} // namespace kt41::testing
