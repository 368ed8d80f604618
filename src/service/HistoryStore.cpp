#include "HistoryStore.h"

namespace kt41::service {

HistoryStore::HistoryStore(HistoryLocation where, history::StoreProgress progress)
    : where_(std::move(where)), progress_(std::move(progress)) {}

HistoryStore::~HistoryStore() = default;

history::ArchiveHistory* HistoryStore::Open() {
    if (!store_) {
        try {
            store_ = OpenArchiveHistory(where_, history::StoreAccess::Store, progress_);
            fault_.clear();
        } catch (const history::HistoryError& error) {
            fault_ = error.what();
        }
    }
    return store_.get();
}

std::string HistoryStore::Location() const {
    return store_ ? store_->Location() : LocationText(where_);
}

} // namespace kt41::service
