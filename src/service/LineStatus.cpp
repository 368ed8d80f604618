/*
 * Tracks what the connection panel shows, moving only on progress codes that end an exchange and
 * mapping each state to its catalogue text.
 */
#include "LineStatus.h"

#include "catalogue/ConnectionTexts.h"
#include "device/ProgressCodes.h"

namespace kt41::service {

namespace progress = device::progress;

bool EndsAnExchange(int code) {
    switch (code) {
    case progress::ReadConfigDone:
    case progress::WriteConfigDone:
    case progress::WriteClockDone:
    case progress::ReadCurrentDone:
    case progress::ReadArchiveDone:
    case progress::ReadManualDone:
    case progress::WriteManualModesDone:
    case progress::WriteValveDone:
    case progress::WriteAnalogDone:
    case progress::WritePumpsDone:
    case progress::ReadAdcDone:
    case progress::WriteCalibrationDone:
        return true;
    default:
        return false;
    }
}

bool LineStatus::Progress(int code, std::uint32_t lParam, bool refused) {
    if (state_ == State::Closed || !EndsAnExchange(code)) {
        return false;
    }
    const bool failed = (lParam & 0xFFFFu) != 0;
    // A failure that the driver calls refused still leaves the state Answering. For example,
    // nonzero low 16 bits with refused false give Silent. Changed is true only when that state
    // differs from the one held before, so the caller can act just on transitions.
    const State next = failed && !refused ? State::Silent : State::Answering;
    const bool changed = next != state_;
    state_ = next;
    return changed;
}

std::string_view LineStatus::TextOf(State state) {
    switch (state) {
    case State::Answering:
        return catalogue::kConnectedText;
    case State::Silent:
        return catalogue::kNoAnswerText;
    case State::Closed:
        break;
    }
    // Closed falls through to the not-connected text.
    return catalogue::kNotConnectedText;
}

} // namespace kt41::service
