#pragma once

#include "HistoryBenchCompany.h"

#include <filesystem>
#include <string>

namespace kt41::bench {

// The company history's cases on the PostgreSQL database `uri`, which must be
// empty (the bench makes its tables and leaves them): the company generated
// in schema version 2 on the server and brought up to date, then opening,
// one controller's year, the listing of every controller, a push of one
// visit (3 controllers x 8 days) from a file in `folder`, a pull of one
// controller's year into an empty file, and eight writers storing the same
// controller at once. Returns the exit status (0: every case ran and nothing
// was lost).
int BenchServer(const std::string& uri, const std::filesystem::path& folder,
                const Company& company);

} // namespace kt41::bench
