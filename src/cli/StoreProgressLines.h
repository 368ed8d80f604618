#pragma once

#include "service/OpenArchiveHistory.h"

#include <ostream>
#include <string>

namespace kt41::cli {

// What kt41ctl says on standard error while a store opens slowly: a line
// before an older store is brought up to date or checked whole ("kt41ctl:
// Журнал архива «…» (836 МБ) обновляется с версии 2 до версии 3 (один раз,
// около 8 с)"), and on a terminal the share done.
history::StoreProgress StoreProgressLines(std::ostream& err, bool terminal, std::string location);

} // namespace kt41::cli
