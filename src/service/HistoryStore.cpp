/*
 * Opens the archive history at most once for storing and at most once read-only for listing,
 * keeping the reason for the last failure. The store opened for storing replaces the read-only one
 * and from then on also serves listings, while a failed open is retried at the next call.
 */
#include "HistoryStore.h"

namespace kt41::service {

HistoryStore::HistoryStore(HistoryLocation where, history::StoreProgress progress)
    : where_(std::move(where)), progress_(std::move(progress)) {}

HistoryStore::~HistoryStore() = default;

history::ArchiveHistory* HistoryStore::Open() {
    if (!store_) {
        // An upgrade or check that a failure cut short is told to have ended.
        std::optional<history::StoreEvent> under;
        // The progress listener is wrapped so that the last event is remembered in case opening
        // fails.
        const history::StoreProgress progress = [&](const history::StoreEvent& event) {
            under = event;
            if (progress_) {
                progress_(event);
            }
        };
        try {
            store_ = OpenArchiveHistory(where_, history::StoreAccess::Store, progress);
            // Dropping the read-only store leaves one open store, since OpenToList returns store_
            // once it exists.
            listing_.reset(); // the store lists from now on
            fault_.clear();
        } catch (const history::HistoryError& error) {
            fault_ = error.what();
            // If an upgrade or check was reported but never finished, it is reported again with
            // Done set to 1 so the listener sees it end.
            if (under && under->Done < 1 && progress_) {
                under->Done = 1;
                progress_(*under);
            }
        }
    }
    return store_.get();
}

history::ArchiveHistory* HistoryStore::OpenToList() {
    if (store_) {
        return store_.get();
    }
    if (!listing_) {
        try {
            listing_ = OpenArchiveHistory(where_, history::StoreAccess::List);
            fault_.clear();
        } catch (const history::HistoryError& error) {
            fault_ = error.what();
        }
    }
    return listing_.get();
}

std::string HistoryStore::Location() const {
    // Prefers the location of an opened store, storing one first, and falls back to the text of
    // the configured location when nothing is open.
    return store_ ? store_->Location() : listing_ ? listing_->Location() : LocationText(where_);
}

} // namespace kt41::service
