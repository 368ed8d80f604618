#include "StoreFileCheck.h"

#include "SqliteConnection.h"
#include "StoreSchema.h"

namespace kt41::history {

void CheckExistingStore(const std::filesystem::path& file) {
    SqliteConnection connection(file, SqliteConnection::Mode::ReadOnly);
    if (ClassifyStore(connection) == StoreKind::Empty) {
        return;
    }
    // The quick check reads every page and checks the b-trees' structure (not
    // that the indexes match their tables, which the full integrity check
    // adds at a much higher cost).
    SqliteStatement check(connection, "PRAGMA quick_check");
    std::string first;
    if (check.Step()) {
        first = check.Text(0);
    }
    if (first != "ok") {
        throw HistoryError(HistoryFault::Damaged, connection.Path(), "quick_check: " + first);
    }
}

} // namespace kt41::history
