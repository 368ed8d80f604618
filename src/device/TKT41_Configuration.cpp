// Connection and whole-configuration operations of the device model.
#include "TKT41.h"

#include "ProgressCodes.h"

namespace kt41::device {

namespace {

namespace drv = kt41::driver;

// Reads a block of N words through a driver read function.
template <std::size_t Words, class ReadFn>
bool ReadBlock(std::array<std::uint16_t, Words>& words, ReadFn&& read) {
    // The buffer holds two bytes per word. The words are only changed when the read succeeds, so a
    // failed read leaves the caller's array as it was.
    std::array<std::uint8_t, 2 * Words> bytes{};
    if (!read(std::span<std::uint8_t, 2 * Words>(bytes))) {
        return false;
    }
    WordsFromBytes(bytes, words);
    return true;
}

// Writes a block of N words through a driver write function; `accepted` counts
// the blocks the controller took.
template <std::size_t Words, class WriteFn>
bool WriteBlock(const std::array<std::uint16_t, Words>& words, std::uint32_t& accepted,
                WriteFn&& write) {
    std::array<std::uint8_t, 2 * Words> bytes{};
    BytesFromWords(words, bytes);
    // accepted grows only on success; WriteRecorded compares it before and after to tell a block
    // that stopped half-way.
    if (!write(std::span<const std::uint8_t, 2 * Words>(bytes))) {
        return false;
    }
    ++accepted;
    return true;
}

} // namespace

bool TKT41::ConnectDevice(std::uint8_t address, std::array<std::uint8_t, 2>& version) {
    return driver_.Connect_Device_KT41(address, version, Address);
}

bool TKT41::ReadInputs() {
    std::array<std::uint16_t, kInputWords> words{};
    // The decode and the alarm rule run only after a successful read, so a failure keeps the
    // previous Input_T.
    if (!ReadBlock(words, [&](auto b) { return driver_.Read_ParamInput_Term_KT41(Address, b); })) {
        return false;
    }
    DecodeInputsTerm(words, Input_T);
    // An input without a function has no alarm role, whatever its bits say:
    // the same rule as when the function is changed on the page, so that the
    // pages, a saved file and a comparison agree about one controller.
    for (auto& input : Input_T) {
        ApplyThermometerAlarmRule(input);
    }
    // Both input blocks have kInputWords words, so one array serves both reads.
    if (!ReadBlock(words,
                   [&](auto b) { return driver_.Read_ParamInput_Analog_KT41(Address, b); })) {
        return false;
    }
    DecodeInputsAnalog(words, Input_P);
    for (auto& input : Input_P) {
        ApplyAnalogDerivationRule(input);
    }
    return true;
}

bool TKT41::WriteInputs() {
    std::array<std::uint16_t, kInputWords> words{};
    EncodeInputsTerm(Input_T, words);
    // When the thermometer block is accepted but the analog one fails, acceptedWrites_ has moved.
    // WriteRecorded then marks Inputs as partial.
    if (!WriteBlock(words, acceptedWrites_,
                    [&](auto b) { return driver_.Write_ParamInput_Term_KT41(Address, b); })) {
        return false;
    }
    EncodeInputsAnalog(Input_P, words);
    return WriteBlock(words, acceptedWrites_,
                      [&](auto b) { return driver_.Write_ParamInput_Analog_KT41(Address, b); });
}

bool TKT41::ReadContourTable(ContourTable& table) {
    return ReadBlock(table, [&](auto b) { return driver_.Read_ConfConturs_KT41(Address, b); });
}

bool TKT41::ReadTypeAndMode(int contour, std::uint8_t& type, std::uint8_t& mode) {
    ContourTable table{};
    if (!ReadContourTable(table)) {
        return false;
    }
    // Word contour-1 holds the type and word contour+3 the mode, with only the low byte kept. For
    // contour 3 these are words 2 and 6. The contour is not range-checked here; callers pass 1..4.
    type = std::uint8_t(table[contour - 1] & 0xFF);
    mode = std::uint8_t(table[contour + 3] & 0xFF);
    return true;
}

bool TKT41::UpdateContourTable(int contour, std::uint8_t type, std::uint8_t mode) {
    // The contour table is shared by all four contours: re-read it and change
    // only this contour's two words.
    ContourTable table{};
    // Each contour write is a read-modify-write of the whole table after the record block. So one
    // write costs three driver calls, and four contours cost twelve of the sixteen in
    // WriteConfiguration.
    if (!ReadContourTable(table)) {
        return false;
    }
    SanitizeContourTable(table);
    table[contour - 1] = type;
    table[contour + 3] = mode;
    return WriteBlock(table, acceptedWrites_,
                      [&](auto b) { return driver_.Write_ConfConturs_KT41(Address, b); });
}

bool TKT41::ReadContour(int contour, TParamContur& record) {
    // Type and mode come from the shared table, read before the contour's own block. Reading one
    // contour therefore costs two driver calls.
    if (!ReadTypeAndMode(contour, record.ContourType, record.ConturCtrlMode)) {
        return false;
    }
    std::array<std::uint16_t, kContourWords> words{};
    if (!ReadBlock(words, [&](auto b) {
            return driver_.Read_ParamContur_KT41(Address, std::uint8_t(contour), b);
        })) {
        return false;
    }
    DecodeContour(words, record);
    return true;
}

bool TKT41::ReadContourEx(int contour, TParamConturEx& record) {
    if (!ReadTypeAndMode(contour, record.ContourType, record.ConturCtrlMode)) {
        return false;
    }
    std::array<std::uint16_t, kContourExWords> words{};
    if (!ReadBlock(words, [&](auto b) {
            return driver_.Read_ParamConturEx_KT41(Address, std::uint8_t(contour), b);
        })) {
        return false;
    }
    DecodeContourEx(words, record);
    return true;
}

bool TKT41::WriteContour(int contour, const TParamContur& record) {
    std::array<std::uint16_t, kContourWords> words{};
    EncodeContour(record, words);
    if (!WriteBlock(words, acceptedWrites_, [&](auto b) {
            return driver_.Write_ParamContur_KT41(Address, std::uint8_t(contour), b);
        })) {
        return false;
    }
    // The record has already been accepted here. If the table update fails, acceptedWrites_ has
    // moved and the block is recorded as partial.
    return UpdateContourTable(contour, record.ContourType, record.ConturCtrlMode);
}

bool TKT41::WriteContourEx(int contour, const TParamConturEx& record) {
    std::array<std::uint16_t, kContourExWords> words{};
    EncodeContourEx(record, words);
    if (!WriteBlock(words, acceptedWrites_, [&](auto b) {
            return driver_.Write_ParamConturEx_KT41(Address, std::uint8_t(contour), b);
        })) {
        return false;
    }
    return UpdateContourTable(contour, record.ContourType, record.ConturCtrlMode);
}

bool TKT41::ReadDeviceParams() {
    std::array<std::uint16_t, kDeviceInfoWords> words{};
    if (!ReadBlock(words, [&](auto b) { return driver_.Read_DeviceInfo_KT41(Address, b); })) {
        return false;
    }
    // ID_Device takes the model's Address before the identity words are decoded.
    ParamDevice.ID_Device = Address;
    DecodeDeviceInfo(words, ParamDevice);
    if (!ReadBlock(words, [&](auto b) { return driver_.Read_ParamDevice_KT41(Address, b); })) {
        return false;
    }
    DecodeDeviceParams(words, ParamDevice);
    return true;
}

bool TKT41::ReadDeviceIdentity(TParamDevice& identity) {
    std::array<std::uint16_t, kDeviceInfoWords> words{};
    if (!ReadBlock(words, [&](auto b) { return driver_.Read_DeviceInfo_KT41(Address, b); })) {
        return false;
    }
    // Unlike ReadDeviceParams, nothing from the model goes into identity; only the decoded words
    // do.
    DecodeDeviceInfo(words, identity);
    return true;
}

bool TKT41::WriteDeviceParams() {
    std::array<std::uint16_t, kDeviceParamWords> words{};
    // This block carries the MBS_speed code. A changed code makes the controller switch line speed
    // after the write, so a caller needs SpeedChangeOfWrite before and FollowSpeedChange after.
    EncodeDeviceParams(ParamDevice, words);
    return WriteBlock(words, acceptedWrites_,
                      [&](auto b) { return driver_.Write_ParamDevice_KT41(Address, b); });
}

bool TKT41::ReadCalibration() {
    std::array<std::uint16_t, kCalibrationWords> words{};
    if (!ReadBlock(words, [&](auto b) { return driver_.Read_CalibrTermDav_KT41(Address, b); })) {
        return false;
    }
    DecodeCalibration(words, CalibrTemperatureAndPressure);
    return true;
}

bool TKT41::WriteCalibration() {
    std::array<std::uint16_t, kCalibrationWords> words{};
    EncodeCalibration(CalibrTemperatureAndPressure, words);
    return WriteBlock(words, acceptedWrites_,
                      [&](auto b) { return driver_.Write_CalibrTermDav_KT41(Address, b); });
}

bool TKT41::ReadConfiguration() {
    Notify(progress::ReadConfigStart, 0);
    // Resetting first means a read that stops part-way leaves the later records zeroed, not
    // holding another controller's values. The && chain stops at the first failure.
    Reset();
    const bool ok = ReadInputs() && ReadContour(1, Contour1) && ReadContour(2, Contour2) &&
                    ReadContourEx(3, Contour3) && ReadContourEx(4, Contour4) &&
                    ReadDeviceParams() && ReadCalibration();
    // The outcome goes in lParam: 0 for success, 1 for failure.
    Notify(progress::ReadConfigDone, OutcomeParam(ok));
    return ok;
}

template <class WriteFn>
bool TKT41::WriteRecorded(ConfigBlock block, WriteFn&& write) {
    // If the count did not move, the block failed at its first call and nothing is recorded. If it
    // moved but the block did not finish, the block is Partial. Example: Contour1's record is
    // accepted, then the table read fails, so Partial is Contour1.
    const std::uint32_t acceptedBefore = acceptedWrites_;
    bool ok = false;
    try {
        ok = write();
    } catch (...) {
        // Completed is left as it was; only the interrupted block may be marked partial before the
        // exception goes on.
        if (acceptedWrites_ != acceptedBefore) {
            lastConfigWrite_.Partial = block;
        }
        throw; // a SerialPortError reaches the caller, as from every operation
    }
    if (ok) {
        lastConfigWrite_.Completed.push_back(block);
    } else if (acceptedWrites_ != acceptedBefore) {
        lastConfigWrite_.Partial = block;
    }
    return ok;
}

bool TKT41::WriteConfiguration() {
    Notify(progress::WriteConfigStart, 0);
    // acceptedWrites_ is never reset, because WriteRecorded only compares its values before and
    // after a block.
    lastConfigWrite_ = {};
    using B = ConfigBlock;
    // Blocks go in a fixed order, with device parameters next to last, and the chain stops at the
    // first failed block.
    const bool ok = WriteRecorded(B::Inputs, [&] { return WriteInputs(); }) &&
                    WriteRecorded(B::Contour1, [&] { return WriteContour(1, Contour1); }) &&
                    WriteRecorded(B::Contour2, [&] { return WriteContour(2, Contour2); }) &&
                    WriteRecorded(B::Contour3, [&] { return WriteContourEx(3, Contour3); }) &&
                    WriteRecorded(B::Contour4, [&] { return WriteContourEx(4, Contour4); }) &&
                    WriteRecorded(B::DeviceParams, [&] { return WriteDeviceParams(); }) &&
                    WriteRecorded(B::Calibration, [&] { return WriteCalibration(); });
    // No done code is sent when a SerialPortError escapes, because the throw leaves before this
    // line.
    Notify(progress::WriteConfigDone, OutcomeParam(ok));
    return ok;
}

} // namespace kt41::device
