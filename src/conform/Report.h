#pragma once

#include "ConformanceCheck.h"

#include <string>

namespace kt41::conform {

// What the report says of the check besides its verdicts.
struct ReportHeading {
    std::string Controller; // "№ 12345, версия 3.2, дата производства 03.2023"
    std::string Line;       // "порт /dev/ttyUSB0, 9600 бит/с, адрес 7"
    std::string When;       // "2026-05-04 14:03"
    std::string Program;    // "kt41ctl 1.0.0.1"
    std::string Backup;     // the backup file of the controller's configuration
};

// The check as an HTML page a firmware team can keep: the heading, one row
// per rule (section of docs/protocol.md, rule, verdict), the total, and what
// became of the controller afterwards.
std::string ReportPage(const ReportHeading& heading, const CheckOutcome& outcome);

// What the restore says: that the controller is as it was, or loudly what is
// not and where its configuration's backup is.
std::string RestoreText(const CheckOutcome& outcome, const std::string& backup);

} // namespace kt41::conform
