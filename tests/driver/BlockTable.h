/*
 * Pairs each block read and write function of ModbusDriver with the simulator block, starting word
 * and buffer size it covers, so driver tests can loop over one table. A null Read or Write marks a
 * function that only writes or only reads. Fixed turns the tests' runtime spans into the
 * fixed-size spans the driver functions take. BigEndian and HostWords convert between register
 * words and wire bytes through modbus::PutWord and WordAt.
 */
#pragma once

#include "driver/ModbusDriver.h"
#include "modbus/Words.h"
#include "simulator/Controller.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kt41::testing {

// Every block function of the driver with the block of the simulator's own
// register table it reaches.
struct BlockCase {
    const char* Name;
    sim::Block Block;
    // This is counted in words, not bytes. PumpSwitches starts at word 1 of Manual and covers 8
    // bytes, which is words 1 to 4, so AnalogOutputs starts at word 5.
    std::size_t Offset; // first word of the block the function covers
    // This is always even, and half of it is the number of words the function moves; ManualModes,
    // at 2 bytes, is one word.
    std::size_t Bytes;  // caller's buffer
    // This is null for write-only cases such as ValveCommand and the three Manual writes.
    std::function<bool(driver::ModbusDriver&, std::span<std::uint8_t>)> Read;
    std::function<bool(driver::ModbusDriver&, std::span<const std::uint8_t>)> Write;
};

// The caller's span must hold at least N bytes, and only its first N are passed on.
template <std::size_t N>
std::span<std::uint8_t, N> Fixed(std::span<std::uint8_t> b) {
    return std::span<std::uint8_t, N>(b.data(), N);
}
template <std::size_t N>
std::span<const std::uint8_t, N> Fixed(std::span<const std::uint8_t> b) {
    return std::span<const std::uint8_t, N>(b.data(), N);
}

// Every case addresses device 1. The Manual block is reached by four cases at different offsets:
// one read of 24 bytes and three narrower writes.
inline std::vector<BlockCase> BlockCases() {
    using D = driver::ModbusDriver;
    using R = std::span<std::uint8_t>;
    using W = std::span<const std::uint8_t>;
    using sim::Block;
    return {
        {"ContourTable", Block::ContourTable, 0, 16,
         [](D& d, R b) { return d.Read_ConfConturs_KT41(1, Fixed<16>(b)); },
         [](D& d, W b) { return d.Write_ConfConturs_KT41(1, Fixed<16>(b)); }},
        {"Contour1", Block::Contour1, 0, 240,
         [](D& d, R b) { return d.Read_ParamContur_KT41(1, 1, Fixed<240>(b)); },
         [](D& d, W b) { return d.Write_ParamContur_KT41(1, 1, Fixed<240>(b)); }},
        {"Contour2", Block::Contour2, 0, 240,
         [](D& d, R b) { return d.Read_ParamContur_KT41(1, 2, Fixed<240>(b)); },
         [](D& d, W b) { return d.Write_ParamContur_KT41(1, 2, Fixed<240>(b)); }},
        {"Contour3", Block::Contour3, 0, 42,
         [](D& d, R b) { return d.Read_ParamConturEx_KT41(1, 3, Fixed<42>(b)); },
         [](D& d, W b) { return d.Write_ParamConturEx_KT41(1, 3, Fixed<42>(b)); }},
        {"Contour4", Block::Contour4, 0, 42,
         [](D& d, R b) { return d.Read_ParamConturEx_KT41(1, 4, Fixed<42>(b)); },
         [](D& d, W b) { return d.Write_ParamConturEx_KT41(1, 4, Fixed<42>(b)); }},
        {"InputsTerm", Block::Thermometers, 0, 24,
         [](D& d, R b) { return d.Read_ParamInput_Term_KT41(1, Fixed<24>(b)); },
         [](D& d, W b) { return d.Write_ParamInput_Term_KT41(1, Fixed<24>(b)); }},
        {"InputsAnalog", Block::AnalogInputs, 0, 24,
         [](D& d, R b) { return d.Read_ParamInput_Analog_KT41(1, Fixed<24>(b)); },
         [](D& d, W b) { return d.Write_ParamInput_Analog_KT41(1, Fixed<24>(b)); }},
        {"DeviceInfo", Block::Identity, 0, 46,
         [](D& d, R b) { return d.Read_DeviceInfo_KT41(1, Fixed<46>(b)); }, nullptr},
        {"DeviceParams", Block::Device, 0, 46,
         [](D& d, R b) { return d.Read_ParamDevice_KT41(1, Fixed<46>(b)); },
         [](D& d, W b) { return d.Write_ParamDevice_KT41(1, Fixed<46>(b)); }},
        {"Calibration", Block::Calibration, 0, 10,
         [](D& d, R b) { return d.Read_CalibrTermDav_KT41(1, Fixed<10>(b)); },
         [](D& d, W b) { return d.Write_CalibrTermDav_KT41(1, Fixed<10>(b)); }},
        {"ManualState", Block::Manual, 0, 24,
         [](D& d, R b) { return d.Read_ParamManual_KT41(1, Fixed<24>(b)); }, nullptr},
        {"ManualModes", Block::Manual, 0, 2, nullptr,
         [](D& d, W b) { return d.Write_ConturManualMode_KT41(1, Fixed<2>(b)); }},
        {"PumpSwitches", Block::Manual, 1, 8, nullptr,
         [](D& d, W b) { return d.Write_PumpsManualOn_KT41(1, Fixed<8>(b)); }},
        {"AnalogOutputs", Block::Manual, 5, 4, nullptr,
         [](D& d, W b) { return d.Write_AnalogOutPut_KT41(1, Fixed<4>(b)); }},
        {"ValveCommand", Block::ValveCommand, 0, 20, nullptr,
         [](D& d, W b) { return d.Write_ConturManualStatus_KT41(1, Fixed<20>(b)); }},
        {"CurrentData", Block::Current, 0, 42,
         [](D& d, R b) { return d.Get_Current_Data_KT41(1, Fixed<42>(b)); }, nullptr},
        {"AdcCodes", Block::Adc, 0, 4, [](D& d, R b) { return d.Get_ADC_Cod_KT41(1, Fixed<4>(b)); },
         nullptr},
    };
}

// Each word becomes two bytes at index k through PutWord, in Modbus register order, so three words
// give six bytes.
inline std::vector<std::uint8_t> BigEndian(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes(2 * words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        modbus::PutWord(bytes, k, words[k]);
    }
    return bytes;
}

// The division rounds down, so an odd last byte is dropped; five bytes give two words.
inline std::vector<std::uint16_t> HostWords(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t k = 0; k < words.size(); ++k) {
        words[k] = modbus::WordAt(bytes, k);
    }
    return words;
}

} // namespace kt41::testing
