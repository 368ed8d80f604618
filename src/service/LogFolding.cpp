/*
 * Decides for each log line whether to append it or to replace the last line with a counted run.
 * It keeps the last periodic text and its count, and the failed line whose cause has been logged.
 */
#include "LogFolding.h"

#include "catalogue/TextRules.h"
#include "device/ProgressCodes.h"

namespace kt41::service {

LogFolding::Step LogFolding::Add(const std::string& text, bool periodic) {
    if (!periodic) {
        Reset();
        return {false, text};
    }
    // Any other periodic text ends the run whose cause was said, so the next failure logs its
    // cause again.
    if (text != causeOf_) {
        causeOf_.clear();
        cause_.clear();
    }
    if (text == last_ && count_ > 0) {
        ++count_;
        return {true, text + " (" + catalogue::TimesText(count_) + ")"};
    }
    last_ = text;
    count_ = 1;
    return {false, text};
}

std::vector<LogFolding::Step> LogFolding::AddFailure(const std::string& text,
                                                     const std::string& cause, bool periodic) {
    if (periodic && text == causeOf_ && cause == cause_) {
        return {Add(text, true)};
    }
    last_.clear(); // not folded into a run that failed for another cause
    count_ = 0;
    std::vector<Step> steps{Add(text, periodic), Step{false, cause}};
    // Cleared again after the steps: the second identical failure of a run is appended after the
    // cause line, and only from the third on do lines fold into it.
    last_.clear();
    count_ = 0;
    causeOf_ = periodic ? text : std::string();
    cause_ = periodic ? cause : std::string();
    return steps;
}

void LogFolding::Reset() {
    last_.clear();
    count_ = 0;
    causeOf_.clear();
    cause_.clear();
}

bool RepeatsPeriodically(int code) {
    namespace progress = device::progress;
    return code == progress::ReadCurrentDone || code == progress::WriteValveDone ||
           code == progress::ReadAdcDone;
}

} // namespace kt41::service
