#include "HistoryStore.h"

#include "OpenArchiveHistory.h"
#include "history/HistoryError.h"
#include "history/StorePath.h"

namespace kt41::service {

std::filesystem::path DefaultHistoryFile() {
    return history::DefaultStorePath();
}

HistoryStore::HistoryStore(std::optional<std::filesystem::path> location)
    : location_(std::move(location)) {}

HistoryStore::~HistoryStore() = default;

history::ArchiveHistory* HistoryStore::Open() {
    if (!store_) {
        try {
            store_ = OpenArchiveHistory(location_);
            fault_.clear();
        } catch (const history::HistoryError& error) {
            fault_ = error.what();
        }
    }
    return store_.get();
}

std::string HistoryStore::Location() const {
    return store_ ? store_->Location() : location_.value_or(history::DefaultStorePath()).string();
}

} // namespace kt41::service
