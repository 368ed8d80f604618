#pragma once

#include "device/ConfigWriteProgress.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kt41::catalogue {

// What the main window does with a progress code: the one table that turns
// codes into status and log texts. kt41ctl --verbose writes the same lines.
struct ProgressReaction {
    bool SetsStatus = false; // show Text in the activity panel
    bool Logs = false;       // append a log line with Text
    bool WithResult = false; // the log line ends in " Ok." or " Ошибка."
    bool Failed = false;     // the outcome in lParam's low word was nonzero
    std::string Text;

    bool Ignored() const { return !SetsStatus && !Logs; }
};

ProgressReaction DescribeProgress(int code, std::uint32_t lParam);

// The idle status of codes 1 and 31, which the window also shows at start and
// logs when a command ends without an exchange.
inline constexpr std::string_view kIdleText = "Простой ...";

// " Ok." or " Ошибка." appended to a result text.
std::string ResultText(const std::string& text, bool failed);

// The log line that follows "Запись настройки ... Ошибка." when the write
// stopped after part of the configuration had reached the controller: it names
// the blocks written, as the pages call them, so that the engineer knows the
// controller holds a mixture. Empty when the write was complete or nothing
// reached the controller.
std::string PartialWriteText(const device::ConfigWriteProgress& progress);

} // namespace kt41::catalogue
