#pragma once

#include "RegisterMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The one table of the driver's functions: for each, the Modbus function it
// sends and the registers it reaches (docs/protocol.md, "The driver
// functions"). ModbusDriver dispatches every call from it, and the buffer sizes
// of the driver's interface are derived from it (BlockSizes.h).

namespace kt41::protocol {

// The functions of the driver (driver::Kt41Driver), in the order of the table.
enum class Function : std::size_t {
    Connect_Device,
    Read_DeviceInfo,
    Read_ConfConturs,
    Write_ConfConturs,
    Read_ParamContur,
    Write_ParamContur,
    Read_ParamConturEx,
    Write_ParamConturEx,
    Read_ParamInput_Term,
    Write_ParamInput_Term,
    Read_ParamInput_Analog,
    Write_ParamInput_Analog,
    Read_ParamDevice,
    Write_ParamDevice,
    Read_CalibrTermDav,
    Write_CalibrTermDav,
    Read_ParamManual,
    Write_ConturManualMode,
    Write_PumpsManualOn,
    Write_AnalogOutPut,
    Write_ConturManualStatus,
    Get_Current_Data,
    Get_ADC_Cod,
    Read_DateTime,
    Read_ArxRecord,
    ReadRegisters,
    WriteRegisters,
};
inline constexpr std::size_t kFunctionCount = std::size_t(Function::WriteRegisters) + 1;

// Modbus function codes of the table (MODBUS Application Protocol V1.1b3, 6).
inline constexpr std::uint8_t kRead = 0x03;      // read holding registers
inline constexpr std::uint8_t kWrite = 0x10;     // write multiple registers
inline constexpr std::uint8_t kReadWrite = 0x17; // read/write multiple registers

struct FunctionEntry {
    Function Id;
    std::string_view Name; // as the driver's interface names it
    std::uint8_t Code;     // the Modbus function sent
    // The registers read or written (function 23: read). A block per contour:
    // that of FirstContour, the others kContourStride apart.
    Range Registers;
    // Function 23: the registers written before the read.
    Range Written{};
    int FirstContour = 0; // 0: one block for the whole controller
    int LastContour = 0;
    // The caller names the registers (the service panel): any run of 1 up to
    // the standard's limit, at any address.
    bool AnyRegisters = false;
};

inline constexpr std::array<FunctionEntry, kFunctionCount> kFunctionTable{{
    {Function::Connect_Device, "Connect_Device_KT41", kRead, kConnectIdentity},
    {Function::Read_DeviceInfo, "Read_DeviceInfo_KT41", kRead, kIdentity},
    {Function::Read_ConfConturs, "Read_ConfConturs_KT41", kRead, kContourTable},
    {Function::Write_ConfConturs, "Write_ConfConturs_KT41", kWrite, kContourTable},
    {Function::Read_ParamContur, "Read_ParamContur_KT41", kRead, kContour1, {}, 1, 2},
    {Function::Write_ParamContur, "Write_ParamContur_KT41", kWrite, kContour1, {}, 1, 2},
    {Function::Read_ParamConturEx, "Read_ParamConturEx_KT41", kRead, kContour3, {}, 3, 4},
    {Function::Write_ParamConturEx, "Write_ParamConturEx_KT41", kWrite, kContour3, {}, 3, 4},
    {Function::Read_ParamInput_Term, "Read_ParamInput_Term_KT41", kRead, kInputsTerm},
    {Function::Write_ParamInput_Term, "Write_ParamInput_Term_KT41", kWrite, kInputsTerm},
    {Function::Read_ParamInput_Analog, "Read_ParamInput_Analog_KT41", kRead, kInputsAnalog},
    {Function::Write_ParamInput_Analog, "Write_ParamInput_Analog_KT41", kWrite, kInputsAnalog},
    {Function::Read_ParamDevice, "Read_ParamDevice_KT41", kRead, kDeviceParams},
    {Function::Write_ParamDevice, "Write_ParamDevice_KT41", kWrite, kDeviceParams},
    {Function::Read_CalibrTermDav, "Read_CalibrTermDav_KT41", kRead, kCalibration},
    {Function::Write_CalibrTermDav, "Write_CalibrTermDav_KT41", kWrite, kCalibration},
    {Function::Read_ParamManual, "Read_ParamManual_KT41", kRead, kManualState},
    {Function::Write_ConturManualMode, "Write_ConturManualMode_KT41", kWrite, kManualModes},
    {Function::Write_PumpsManualOn, "Write_PumpsManualOn_KT41", kWrite, kPumpSwitches},
    {Function::Write_AnalogOutPut, "Write_AnalogOutPut_KT41", kWrite, kAnalogOutputs},
    {Function::Write_ConturManualStatus, "Write_ConturManualStatus_KT41", kWrite, kValveCommand},
    {Function::Get_Current_Data, "Get_Current_Data_KT41", kRead, kCurrentData},
    {Function::Get_ADC_Cod, "Get_ADC_Cod_KT41", kRead, kAdcCodes},
    {Function::Read_DateTime, "Read_DateTime_KT41", kRead, kClock},
    {Function::Read_ArxRecord, "Read_ArxRecord_KT41", kReadWrite, kArchiveAnswer, kArchiveRequest},
    {Function::ReadRegisters, "ReadRegisters", kRead, kGeneral, {}, 0, 0, true},
    {Function::WriteRegisters, "WriteRegisters", kWrite, kGeneral, {}, 0, 0, true},
}};

constexpr const FunctionEntry& Entry(Function function) {
    return kFunctionTable[std::size_t(function)];
}

// The registers `function` reaches for `contour` (ignored by a function with
// one block for the whole controller); nullopt for a contour it has no block
// for.
constexpr std::optional<Range> RegistersOf(Function function, int contour = 0) {
    const FunctionEntry& entry = Entry(function);
    if (entry.FirstContour == 0) {
        return entry.Registers;
    }
    if (contour < entry.FirstContour || contour > entry.LastContour) {
        return std::nullopt;
    }
    return Range{
        std::uint16_t(entry.Registers.First + (contour - entry.FirstContour) * kContourStride),
        entry.Registers.Count};
}

// The entry of the driver function named `name`; null for another name.
const FunctionEntry* FindFunction(std::string_view name);

} // namespace kt41::protocol
