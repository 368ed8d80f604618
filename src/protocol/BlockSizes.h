#pragma once

#include "FunctionTable.h"
#include "modbus/Standard.h"

#include <cstddef>

// The sizes of the blocks the driver's functions move, taken from the function
// table: every block is a sequence of 16-bit words in big-endian order, so a
// block of N words takes 2N bytes. The driver's interface, the device model's
// codecs and the tests' fake driver all take their sizes from here.

namespace kt41::protocol {

constexpr std::size_t WordsOf(Function function) {
    return Entry(function).Registers.Count;
}

inline constexpr std::size_t kContourTableWords = WordsOf(Function::Read_ConfConturs);
inline constexpr std::size_t kContourWords = WordsOf(Function::Read_ParamContur);
inline constexpr std::size_t kContourExWords = WordsOf(Function::Read_ParamConturEx);
inline constexpr std::size_t kInputWords = WordsOf(Function::Read_ParamInput_Term);
inline constexpr std::size_t kDeviceInfoWords = WordsOf(Function::Read_DeviceInfo);
inline constexpr std::size_t kDeviceParamWords = WordsOf(Function::Read_ParamDevice);
inline constexpr std::size_t kCalibrationWords = WordsOf(Function::Read_CalibrTermDav);
inline constexpr std::size_t kManualStateWords = WordsOf(Function::Read_ParamManual);
inline constexpr std::size_t kManualModeWords = WordsOf(Function::Write_ConturManualMode);
inline constexpr std::size_t kPumpsManualWords = WordsOf(Function::Write_PumpsManualOn);
inline constexpr std::size_t kAnalogOutWords = WordsOf(Function::Write_AnalogOutPut);
inline constexpr std::size_t kManualStatusWords = WordsOf(Function::Write_ConturManualStatus);
inline constexpr std::size_t kCurrentDataWords = WordsOf(Function::Get_Current_Data);
inline constexpr std::size_t kAdcCodesWords = WordsOf(Function::Get_ADC_Cod);
// The archive answer is the found flag, then the record.
inline constexpr std::size_t kArchiveRecordWords = WordsOf(Function::Read_ArxRecord) - 1;

inline constexpr std::size_t kContourTableBytes = 2 * kContourTableWords;
inline constexpr std::size_t kContourBytes = 2 * kContourWords;
inline constexpr std::size_t kContourExBytes = 2 * kContourExWords;
inline constexpr std::size_t kInputTermBytes = 2 * kInputWords;
inline constexpr std::size_t kInputAnalogBytes = 2 * kInputWords;
inline constexpr std::size_t kDeviceInfoBytes = 2 * kDeviceInfoWords;
inline constexpr std::size_t kDeviceParamBytes = 2 * kDeviceParamWords;
inline constexpr std::size_t kCalibrationBytes = 2 * kCalibrationWords;
inline constexpr std::size_t kManualStateBytes = 2 * kManualStateWords;
inline constexpr std::size_t kManualModeBytes = 2 * kManualModeWords;
inline constexpr std::size_t kPumpsManualBytes = 2 * kPumpsManualWords;
inline constexpr std::size_t kAnalogOutBytes = 2 * kAnalogOutWords;
inline constexpr std::size_t kManualStatusBytes = 2 * kManualStatusWords;
inline constexpr std::size_t kCurrentDataBytes = 2 * kCurrentDataWords;
inline constexpr std::size_t kAdcCodesBytes = 2 * kAdcCodesWords;
inline constexpr std::size_t kArchiveRecordBytes = 2 * kArchiveRecordWords;
// The firmware version Connect_Device_KT41 returns: one word, low byte first.
inline constexpr std::size_t kVersionBytes = 2;

// --- what the table must hold for these sizes to mean anything -----------------

constexpr bool RowsInOrder() {
    for (std::size_t k = 0; k < kFunctionTable.size(); ++k) {
        if (kFunctionTable[k].Id != Function(k)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInOrder(), "every row of the function table stands at its Function's place");

constexpr bool SameBlock(Function read, Function write) {
    return Entry(read).Registers == Entry(write).Registers &&
           Entry(read).FirstContour == Entry(write).FirstContour &&
           Entry(read).LastContour == Entry(write).LastContour;
}
static_assert(SameBlock(Function::Read_ConfConturs, Function::Write_ConfConturs));
static_assert(SameBlock(Function::Read_ParamContur, Function::Write_ParamContur));
static_assert(SameBlock(Function::Read_ParamConturEx, Function::Write_ParamConturEx));
static_assert(SameBlock(Function::Read_ParamInput_Term, Function::Write_ParamInput_Term));
static_assert(SameBlock(Function::Read_ParamInput_Analog, Function::Write_ParamInput_Analog));
static_assert(SameBlock(Function::Read_ParamDevice, Function::Write_ParamDevice));
static_assert(SameBlock(Function::Read_CalibrTermDav, Function::Write_CalibrTermDav));
static_assert(WordsOf(Function::Read_ParamInput_Analog) == kInputWords,
              "both input blocks share one layout of per-input words");

// Each block of a function travels in one transaction of the standard's size.
constexpr bool FitsOneRequest(const FunctionEntry& entry) {
    if (entry.AnyRegisters) {
        return true; // the caller's run, checked at the call
    }
    switch (entry.Code) {
    case kRead:
        return entry.Registers.Count <= modbus::kMaxReadRegisters;
    case kWrite:
        return entry.Registers.Count <= modbus::kMaxWriteRegisters;
    case kReadWrite:
        return entry.Registers.Count <= modbus::kMaxReadWriteReadRegisters &&
               entry.Written.Count <= modbus::kMaxReadWriteWriteRegisters;
    default:
        return false;
    }
}
constexpr bool EveryBlockFitsOneRequest() {
    for (const FunctionEntry& entry : kFunctionTable) {
        if (!FitsOneRequest(entry)) {
            return false;
        }
    }
    return true;
}
static_assert(EveryBlockFitsOneRequest());

constexpr bool Inside(Range part, Range whole) {
    return part.First >= whole.First && part.First + part.Count <= whole.First + whole.Count;
}
// The manual state is read as one block and written by three functions of its
// own, each a run of its words.
static_assert(Inside(kManualModes, kManualState) && Inside(kPumpSwitches, kManualState) &&
              Inside(kAnalogOutputs, kManualState));
// The connect reads the start of the identity, the version word among it.
static_assert(Inside(kConnectIdentity, kIdentity) && kIdentityVersionWord < kConnectIdentity.Count);
static_assert(kVersionBytes == 2, "the version is the one identity word");
static_assert(Entry(Function::Read_ArxRecord).Written == kArchiveRequest &&
                  kArchiveRequest.Count == 4,
              "the archive request is the hour asked: year, month, day, hour");
// One block per contour, the blocks of one function never overlapping.
static_assert(kContourStride >= kContour1.Count && kContourStride >= kContour3.Count);
static_assert(Entry(Function::Read_ParamConturEx).Registers.First ==
                  RegistersOf(Function::Read_ParamContur, 2)->First + kContourStride,
              "the contour blocks follow each other, contour 1 to contour 4");

} // namespace kt41::protocol
