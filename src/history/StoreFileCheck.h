#pragma once

#include <filesystem>

namespace kt41::history {

// Looks at an existing file, read-only, before the store opens it for writing:
// raises HistoryError when it is not an archive history (NotAStore), is
// damaged (Damaged: SQLite's quick check finds a fault) or is of a newer
// schema (NewerSchema). Nothing is written to the file, so a refused file
// stays as it was, byte for byte. An empty file passes: it becomes a store.
void CheckExistingStore(const std::filesystem::path& file);

} // namespace kt41::history
