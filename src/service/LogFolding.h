#pragma once

#include <string>
#include <vector>

namespace kt41::service {

// Folds the log's runs of one periodic line into one line with a count, for
// the log's "Скрывать повторяющиеся строки опроса": the readings poll every
// five seconds, a valve drive renewed every second and the converter codes of
// a calibration otherwise push every other line out of view.
class LogFolding {
public:
    // What to do with a line about to be logged: append it, or put it in
    // place of the log's last line. Text is the line without its time stamp,
    // with the count of a folded run: "Чтение текущих показаний ... Ok. (12 раз)".
    struct Step {
        bool ReplacesLast = false;
        std::string Text;
    };

    // periodic: the line comes from work a timer repeats. Only the same
    // periodic text as the line logged last folds into it.
    Step Add(const std::string& text, bool periodic);
    // A failed line and the line that names its cause: the steps to take, in
    // order. A periodic line failing the same way again and again has its
    // cause said once, after the first of the run, and the rest of the run
    // folds into one line after it; a failure with another cause starts a
    // line of its own.
    std::vector<Step> AddFailure(const std::string& text, const std::string& cause, bool periodic);
    // The log's last line is no longer one this folding made.
    void Reset();

private:
    std::string last_; // the periodic text of the log's last line; empty: none
    int count_ = 0;
    std::string causeOf_; // the failed periodic line whose cause was said
    std::string cause_;
};

// The codes whose log lines a timer repeats: the readings poll (every 5 s), a
// valve drive renewed every second, the converter codes of a calibration.
bool RepeatsPeriodically(int code);

} // namespace kt41::service
