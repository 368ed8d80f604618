#include "OpenArchiveHistory.h"

#include "history/SqliteHistory.h"
#include "history/StorePath.h"

namespace kt41::service {

std::unique_ptr<history::ArchiveHistory>
OpenArchiveHistory(const std::optional<std::filesystem::path>& file) {
    return std::make_unique<history::SqliteHistory>(file.value_or(history::DefaultStorePath()));
}

} // namespace kt41::service
