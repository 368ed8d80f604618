// Monitoring, manual-control, clock and archive operations of the device model.
#include "TKT41.h"

#include "ProgressCodes.h"
#include "driver/SerialPortError.h"

namespace kt41::device {

namespace {

// Packs the words into a byte array twice as long through BytesFromWords, for the driver's write
// calls; one word from EncodeManualModes, for example, becomes a two-byte block.
template <std::size_t Words>
std::array<std::uint8_t, 2 * Words> ToBytes(const std::array<std::uint16_t, Words>& words) {
    std::array<std::uint8_t, 2 * Words> bytes{};
    BytesFromWords(words, bytes);
    return bytes;
}

// Sets one flag of the manual state and writes its block when that changed the
// flag; a failed write puts the previous flag back, so the model keeps what
// the controller holds. True when the changed flag was written.
template <class Write>
bool WriteThrough(std::uint8_t& flag, std::uint8_t value, Write&& write) {
    // The flag is assigned before the comparison, so an unchanged value returns false without any
    // write. False therefore means either nothing to write or a failed write that was rolled back.
    const std::uint8_t previous = flag;
    flag = value;
    if (value == previous) {
        return false;
    }
    const bool ok = write();
    if (!ok) {
        flag = previous;
    }
    return ok;
}

} // namespace

// Clears the modes, valve commands and pump switches and sets both analog outputs to 40 before the
// read. A failed read leaves these known defaults in Manual, and a successful one decodes the
// block over them. Progress goes as start, outcome, then idle.
bool TKT41::ReadManualState() {
    Notify(progress::ReadManualStart, 0);
    Manual.ManualMode = {};
    Manual.ValveCommand = {};
    Manual.PumpSwitch = {};
    Manual.AnalogOut = {40, 40};
    std::array<std::uint8_t, protocol::kManualStateBytes> bytes{};
    const bool ok = driver_.Read_ParamManual_KT41(Address, bytes);
    if (ok) {
        std::array<std::uint16_t, kManualStateWords> words{};
        WordsFromBytes(bytes, words);
        DecodeManualState(words, Manual);
    }
    Notify(progress::ReadManualDone, OutcomeParam(ok));
    Notify(progress::IdleAfter, 0);
    return ok;
}

// Sends the four contour modes as one encoded word taken from Manual as it stands. Callers set the
// flags first, as SetManualMode does through WriteThrough.
bool TKT41::WriteManualModes() {
    Notify(progress::WriteManualModesStart, 0);
    const auto bytes = ToBytes(std::array<std::uint16_t, 1>{EncodeManualModes(Manual)});
    const bool ok = driver_.Write_ConturManualMode_KT41(Address, bytes);
    Notify(progress::WriteManualModesDone, OutcomeParam(ok));
    Notify(progress::IdleAfter, 0);
    return ok;
}

bool TKT41::WritePumpSwitches() {
    Notify(progress::WritePumpsStart, 0);
    // The whole pump block is written from Manual, not only the pump that changed.
    const auto bytes = ToBytes(EncodePumpSwitches(Manual));
    const bool ok = driver_.Write_PumpsManualOn_KT41(Address, bytes);
    Notify(progress::WritePumpsDone, OutcomeParam(ok));
    Notify(progress::IdleAfter, 0);
    return ok;
}

bool TKT41::WriteAnalogOutputs() {
    Notify(progress::WriteAnalogStart, 0);
    const auto bytes = ToBytes(EncodeAnalogOutputs(Manual));
    const bool ok = driver_.Write_AnalogOutPut_KT41(Address, bytes);
    Notify(progress::WriteAnalogDone, OutcomeParam(ok));
    Notify(progress::IdleAfter, 0);
    return ok;
}

bool TKT41::WriteValveCommand(int contour, std::int16_t command) {
    // An out-of-range contour returns false before any progress notice or exchange.
    if (contour < 1 || contour > 4) {
        return false;
    }
    Notify(progress::WriteValveStart, ContourParam(contour));
    const auto bytes = ToBytes(EncodeManualStatus(Manual, contour, command));
    const bool ok = driver_.Write_ConturManualStatus_KT41(Address, bytes);
    // No idle code here: the manual page repeats the command every second.
    Notify(progress::WriteValveDone, ContourParam(contour, ok));
    return ok;
}

bool TKT41::SetManualMode(int contour, std::uint8_t flag) {
    if (contour < 1 || contour > 4) {
        return false;
    }
    // Contour 1 to 4 maps to index 0 to 3; an unchanged flag sends nothing and returns false.
    return WriteThrough(Manual.ManualMode[contour - 1], flag,
                        [this] { return WriteManualModes(); });
}

bool TKT41::SetPumpSwitch(int pump, std::uint8_t flag) {
    if (pump < 1 || pump > 4) {
        return false;
    }
    return WriteThrough(Manual.PumpSwitch[pump - 1], flag, [this] { return WritePumpSwitches(); });
}

bool TKT41::SetValveCommand(int contour, std::uint8_t command) {
    // The command is stored only for a valid contour. The exchange is still asked for, with the
    // fixed value 1000 rather than the stored command, and an invalid contour makes it return
    // false before sending.
    if (contour >= 1 && contour <= 4) {
        Manual.ValveCommand[contour - 1] = command;
    }
    return WriteValveCommand(contour, 1000);
}

void TKT41::SetAnalogOutput(int output, std::int16_t current) {
    if (output < 1 || output > 2) {
        return;
    }
    // The signed current is kept as its 16-bit pattern, so -1 is stored as 65535. The write's
    // result is dropped, so a failed write leaves the new value in Manual, unlike WriteThrough.
    const std::uint16_t previous = Manual.AnalogOut[output - 1];
    Manual.AnalogOut[output - 1] = std::uint16_t(current);
    if (Manual.AnalogOut[output - 1] != previous) {
        WriteAnalogOutputs();
    }
}

bool TKT41::ReadCurrentData(TCurrentData& data) {
    std::array<std::uint8_t, protocol::kCurrentDataBytes> bytes{};
    bool ok = false;
    // A SerialPortError from the driver becomes a failed read, so the caller sees false instead of
    // an exception. Data is overwritten only on success, and only the outcome is reported, with no
    // start or idle code.
    try {
        ok = driver_.Get_Current_Data_KT41(Address, bytes);
    } catch (const driver::SerialPortError&) {
        ok = false;
    }
    if (ok) {
        WordsFromBytes(bytes, data);
    }
    Notify(progress::ReadCurrentDone, OutcomeParam(ok));
    return ok;
}

bool TKT41::ReadAdcCodes(std::uint16_t& code1, std::uint16_t& code2) {
    std::array<std::uint8_t, protocol::kAdcCodesBytes> bytes{};
    bool ok = false;
    // As in ReadCurrentData, a port error counts as a failed read, and code1 and code2 are left
    // untouched unless the read succeeded.
    try {
        ok = driver_.Get_ADC_Cod_KT41(Address, bytes);
    } catch (const driver::SerialPortError&) {
        ok = false;
    }
    if (ok) {
        std::array<std::uint16_t, 2> words{};
        WordsFromBytes(bytes, words);
        code1 = words[0];
        code2 = words[1];
    }
    Notify(progress::ReadAdcDone, OutcomeParam(ok));
    return ok;
}

bool TKT41::ReadDateTime(double& dateTime) {
    // Goes straight to the driver, with no progress notices and no catching of port errors.
    return driver_.Read_DateTime_KT41(Address, dateTime);
}

bool TKT41::ReadArchiveRecord(std::uint8_t& found, TArxRecord* record, double when,
                              ArchiveWords* words) {
    // found is cleared first, so a null record or a failed exchange reports no record. True with
    // found 0 means the exchange worked but gave no record for when. The record is decoded with
    // the current analog input types, and the raw words are copied out only when words is given.
    found = 0;
    if (record == nullptr) {
        return false;
    }
    std::array<std::uint8_t, protocol::kArchiveRecordBytes> bytes{};
    const bool ok = driver_.Read_ArxRecord_KT41(Address, when, found, bytes);
    if (ok && found != 0) {
        ArchiveWords read{};
        WordsFromBytes(bytes, read);
        DecodeArchiveRecord(read, GetAnalogInputTypes(), *record);
        if (words != nullptr) {
            *words = read;
        }
    }
    return ok;
}

} // namespace kt41::device
