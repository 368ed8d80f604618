#pragma once

#include "history/ArchiveHistory.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace kt41::service {

// The archive history both front ends store into: the user's file
// (history::DefaultStorePath) or, given, another one (kt41ctl --store).
// Made on first use; raises history::HistoryError when the file cannot be used
// (the text is for the user; a file that is not a store is left unchanged).
std::unique_ptr<history::ArchiveHistory>
OpenArchiveHistory(const std::optional<std::filesystem::path>& file = std::nullopt);

} // namespace kt41::service
