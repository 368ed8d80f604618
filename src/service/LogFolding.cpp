#include "LogFolding.h"

#include "catalogue/TextRules.h"
#include "device/ProgressCodes.h"

namespace kt41::service {

LogFolding::Step LogFolding::Add(const std::string& text, bool periodic) {
    if (!periodic) {
        Reset();
        return {false, text};
    }
    if (text == last_ && count_ > 0) {
        ++count_;
        return {true, text + " (" + catalogue::TimesText(count_) + ")"};
    }
    last_ = text;
    count_ = 1;
    return {false, text};
}

void LogFolding::Reset() {
    last_.clear();
    count_ = 0;
}

bool RepeatsPeriodically(int code) {
    namespace progress = device::progress;
    return code == progress::ReadCurrentDone || code == progress::WriteValveDone ||
           code == progress::ReadAdcDone;
}

} // namespace kt41::service
