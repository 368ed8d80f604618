/*
 * Folds repeated periodic log lines: an identical periodic text returns true with a count suffix,
 * and any non-periodic text ends the run.
 */
#include "LogFolding.h"

namespace kt41::device {

LogFolding::Step LogFolding::Add(const std::string& text, bool periodic) {
    if (!periodic) {
        Reset();
        return {false, text};
    }
    if (text == last_ && count_ > 0) {
        ++count_;
        return {true, text + " (" + TimesText(count_) + ")"};
    }
    last_ = text;
    count_ = 1;
    return {false, text};
}

void LogFolding::Reset() {
    last_.clear();
    count_ = 0;
}

// The count word follows the last digits: 2, 3, 4 and 22 take "раза", while 1, 5, 12, 13 and 14
// take "раз".
std::string TimesText(int count) {
    const int lastTwo = count % 100;
    const int last = count % 10;
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    return std::to_string(count) + (few ? " раза" : " раз");
}

} // namespace kt41::device
